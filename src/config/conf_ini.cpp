#include "config/conf_ini.h"

#include <algorithm>
#include <array>

#include "config/ini_lines.h"
#include "decoder/ascii_case.h"
#include "decoder/small_file.h"

namespace zarvo {
namespace {

constexpr std::string_view kImagePathKey = "IMAGE_PATH";
constexpr std::string_view kScreenshotKey = "SCREENSHOT";
constexpr std::string_view kConverterKey = "CONVERTER";
constexpr std::string_view kShowValue = "YES";
constexpr std::string_view kHideValue = "NO";
constexpr std::string_view kLineEnd = "\r\n";

// Calls `visit` with each line of `text`, without its line end.
template <class Visit>
void ForEachLine(std::string_view text, const Visit& visit) {
  while (!text.empty()) {
    const std::size_t line_end = text.find_first_of("\r\n");
    visit(text.substr(0, line_end));
    if (line_end == std::string_view::npos) break;
    const std::size_t line_end_size = text.substr(line_end).starts_with("\r\n") ? 2 : 1;
    text.remove_prefix(line_end + line_end_size);
  }
}

struct KeyAndValue {
  std::string_view key;
  std::string_view value;
};

// The key and value a line sets; none for a comment or a line without "=".
std::optional<KeyAndValue> SettingOf(std::string_view line) {
  if (line.empty() || line.front() == '#') return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Tabs count as blanks too: tab-aligned ini files are common, and a
  // folder name that begins or ends with a tab is not.
  return KeyAndValue{TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1))};
}

void ApplyLine(std::string_view line, ConfSettings& settings) {
  const std::optional<KeyAndValue> setting = SettingOf(line);
  if (!setting) return;
  // The format reads a line without regard to case, but paths here are
  // case-sensitive: /home/me/shots/ must not become /HOME/ME/SHOTS/. So only
  // the key and the YES are compared without case; the folder is kept as written.
  if (EqualsIgnoringAsciiCase(setting->key, kImagePathKey)) {
    settings.image_path.emplace(setting->value);
  } else if (EqualsIgnoringAsciiCase(setting->key, kScreenshotKey)) {
    settings.show_screenshot_button = EqualsIgnoringAsciiCase(setting->value, kShowValue);
  } else if (EqualsIgnoringAsciiCase(setting->key, kConverterKey)) {
    settings.converter.emplace(setting->value);
  }
}

}  // namespace

ConfSettings ParseConfIni(std::string_view text) {
  ConfSettings settings;
  ForEachLine(text, [&settings](std::string_view line) { ApplyLine(line, settings); });
  return settings;
}

std::string RewriteConfIni(std::string_view text, const ConfSettings& settings) {
  struct Setting {
    std::string_view key;
    std::optional<std::string> value;
    bool written = false;
  };
  std::optional<std::string> shown;
  if (settings.show_screenshot_button) {
    shown = std::string(*settings.show_screenshot_button ? kShowValue : kHideValue);
  }
  std::array<Setting, 3> known{{{kImagePathKey, settings.image_path},
                                {kScreenshotKey, shown},
                                {kConverterKey, settings.converter}}};
  std::string rewritten;
  const auto write = [&rewritten](Setting& setting) {
    rewritten.append(setting.key).append(" =");
    if (!setting.value->empty()) rewritten.append(" ").append(*setting.value);
    rewritten.append(kLineEnd);
    setting.written = true;
  };
  ForEachLine(text, [&](std::string_view line) {
    const std::optional<KeyAndValue> line_setting = SettingOf(line);
    const auto same_key = [&](const Setting& setting) {
      return line_setting && EqualsIgnoringAsciiCase(line_setting->key, setting.key);
    };
    const auto setting = std::ranges::find_if(known, same_key);
    if (setting == known.end()) {
      rewritten.append(line).append(kLineEnd);
    } else if (setting->value && !setting->written) {
      write(*setting);
    }
  });
  for (Setting& setting : known) {
    if (setting.value && !setting.written) write(setting);
  }
  return rewritten;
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
