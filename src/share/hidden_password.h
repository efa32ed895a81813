#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// `text` with the password starred out in every form this program sends it
// in, so that no text for the user or the archive holds it, even where it
// was typed into the wrong field or a server's answer repeats it: as it is
// or in another letter case, URL-encoded (%XX in either case, "+" for a
// blank), JSON-escaped, and within Base64 (the Authorization header's
// "user:password").
std::string WithoutPassword(std::string text, std::string_view password);

}  // namespace zarvo
