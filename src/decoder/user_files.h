#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// Where the program keeps a user's files, as the XDG base directories say:
// settings in $XDG_CONFIG_HOME/zarvo (else ~/.config/zarvo), data in
// $XDG_DATA_HOME/zarvo (else ~/.local/share/zarvo). A variable that is not an
// absolute path counts as unset. "" when neither it nor HOME names a folder.
enum class UserFolder { kConfig, kData };

std::string UserFilePath(UserFolder folder, std::string_view name, const char* xdg_home,
                         const char* home);
// The same, from this process's environment.
std::string UserFilePath(UserFolder folder, std::string_view name);

}  // namespace zarvo
