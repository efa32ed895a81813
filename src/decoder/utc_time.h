#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

using UtcSeconds = std::chrono::sys_seconds;

// A stamp text that begins "YYYY-MM-DD HH:MM:SS", read as UTC: the form the
// live path records and most stations write. Anything may follow the
// seconds. Nullopt for any other text or an impossible date or time.
std::optional<UtcSeconds> StampUtc(std::string_view stamp);

// A time as the user writes it on the command line: "YYYY-MM-DD" (midnight),
// "YYYY-MM-DDTHH:MM:SS", "YYYY-MM-DDTHH:MM:SSZ" or "YYYY-MM-DD HH:MM:SS",
// all UTC, nothing after.
std::optional<UtcSeconds> ParseUtcArgument(std::string_view text);

// "YYYY-MM-DD HH:MM:SS"
std::string UtcStampText(UtcSeconds time);
// "YYYY-MM-DDTHH:MM:SSZ"
std::string UtcIsoText(UtcSeconds time);
// "YYYYMMDD-HHMMSS", for file names.
std::string UtcFileNameText(UtcSeconds time);

}  // namespace zarvo
