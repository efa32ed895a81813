#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "limits/health_limits.h"

namespace zarvo {

// A limits file larger than this is none; it counts as unreadable.
inline constexpr std::size_t kMaxLimitsFileBytes = std::size_t{1} << 20;

// Where the limits are kept unless the user names a file:
// XDG_CONFIG_HOME/zarvo/limits.ini, or HOME/.config/zarvo/limits.ini where
// XDG_CONFIG_HOME is unset, empty or not an absolute path. "" when neither
// gives a folder. The arguments are the variables' values, or null.
std::string DefaultLimitsPath(const char* xdg_config_home, const char* home);
// The same, from this process's environment.
std::string DefaultLimitsPath();

// A limits file read whole: all of its limits, or why none of them are used.
struct LimitsRead {
  HealthLimits limits;  // no limits at all when there is an error
  // "PATH line N: REASON" for a file that says something the program does not
  // take, "PATH could not be read: REASON" for one that cannot be read.
  std::optional<std::string> error;
};

// Reads limits from the text of a limits file; `path` only names it in messages.
//
// One [section] per channel, named as the grid names it (kChannels). A channel
// shown as a number takes red_low, yellow_low, yellow_high and red_high, in
// that order from low to high where given; one shown as a word takes red and
// yellow, each a comma-separated list of the words it shows. Any channel takes
// persistence, a whole number of 1 or more. A key without a value sets nothing.
// Lines beginning with ";" or "#" are comments. Anything else (an unknown
// section or key, a key given twice, a section given twice, a value that does
// not fit its key) refuses the whole file, with the first fault's line.
LimitsRead ParseLimits(std::string_view text, std::string_view path);

// What a missing file means: the default file need not exist, one the user
// names must.
enum class MissingLimitsFile { kNoLimits, kError };

LimitsRead ReadLimitsFile(const std::string& path, MissingLimitsFile missing);

}  // namespace zarvo
