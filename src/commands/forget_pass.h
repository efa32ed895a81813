#pragma once

#include <QString>
#include <optional>
#include <string>

#include "archive/pass_grouping.h"
#include "commands/command_seams.h"
#include "decoder/utc_time.h"

namespace zarvo {

// History → "Remove from archive…" on a pass of the list: the whole pass
// (by `rule`) that holds the frame of `pass_start` is taken out of the
// archive, its receptions and its frames, once the user says Yes to what
// goes. What the status line should tell; none when the user says No.
std::optional<QString> ForgetPass(const std::string& archive_path, UtcSeconds pass_start,
                                  const PassRule& rule, const CommandSeams& seams);

}  // namespace zarvo
