#include "config/conf_ini.h"

#include "decoder/ascii_case.h"
#include "decoder/small_file.h"

namespace zarvo {
namespace {

constexpr std::string_view kImagePathKey = "IMAGE_PATH";
constexpr std::string_view kScreenshotKey = "SCREENSHOT";
constexpr std::string_view kShowValue = "YES";

// Tabs count as blanks too: tab-aligned ini files are common, and a folder
// name that begins or ends with a tab is not.
constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

void ApplyLine(std::string_view line, ConfSettings& settings) {
  if (line.empty() || line.front() == '#') return;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view key = Trim(line.substr(0, equals));
  const std::string_view value = Trim(line.substr(equals + 1));
  // The format reads a line without regard to case, but paths here are
  // case-sensitive: /home/me/shots/ must not become /HOME/ME/SHOTS/. So only
  // the key and the YES are compared without case; the folder is kept as written.
  if (EqualsIgnoringAsciiCase(key, kImagePathKey)) {
    settings.image_path.emplace(value);
  } else if (EqualsIgnoringAsciiCase(key, kScreenshotKey)) {
    settings.show_screenshot_button = EqualsIgnoringAsciiCase(value, kShowValue);
  }
}

}  // namespace

ConfSettings ParseConfIni(std::string_view text) {
  ConfSettings settings;
  while (!text.empty()) {
    const std::size_t line_end = text.find_first_of("\r\n");
    ApplyLine(text.substr(0, line_end), settings);
    if (line_end == std::string_view::npos) break;
    const std::size_t line_end_size = text.substr(line_end).starts_with("\r\n") ? 2 : 1;
    text.remove_prefix(line_end + line_end_size);
  }
  return settings;
}

ConfSettings ReadConfIni(const std::string& path) {
  SmallFile file = ReadSmallFile(path, kMaxConfIniBytes);
  if (file.text) return ParseConfIni(*file.text);
  ConfSettings defaults;
  if (!file.unread_reason.empty()) {
    defaults.error = FileError{path, "read", std::move(file.unread_reason)};
  }
  return defaults;
}

}  // namespace zarvo
