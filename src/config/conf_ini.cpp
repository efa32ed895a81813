#include "config/conf_ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "decoder/ascii_case.h"
#include "decoder/file_descriptor.h"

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

struct FileText {
  std::optional<std::string> text;
  std::string unread_reason;  // when there is no text; empty for a missing file
};

// The whole file, or the reason it cannot be read in full. Non-blocking so
// that a FIFO without a writer does not hold up start-up; anything but a
// regular file (a folder, a device, a FIFO) is refused.
FileText ReadWholeFile(const std::string& path) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return {std::nullopt, errno == ENOENT ? "" : std::strerror(errno)};
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return {std::nullopt, std::strerror(errno)};
  if (S_ISDIR(status.st_mode)) return {std::nullopt, std::strerror(EISDIR)};
  if (!S_ISREG(status.st_mode)) return {std::nullopt, "not a regular file"};

  std::string text;
  char block[64 * 1024];
  // Stops as soon as the limit is passed, so even a file that keeps growing is
  // refused rather than read for ever.
  while (text.size() <= kMaxConfIniBytes) {
    const ssize_t count = ::read(file.get(), block, sizeof block);
    if (count == 0) return {std::move(text), {}};
    if (count < 0) {
      if (errno == EINTR) continue;
      return {std::nullopt, std::strerror(errno)};
    }
    text.append(block, static_cast<std::size_t>(count));
  }
  return {std::nullopt, "larger than " + std::to_string(kMaxConfIniBytes >> 20) + " MiB"};
}

}  // namespace

ConfSettings ParseConfIni(std::string_view text) {
  ConfSettings settings;
  while (!text.empty()) {
    const std::size_t cr = text.find('\r');
    ApplyLine(text.substr(0, cr), settings);
    if (cr == std::string_view::npos) break;
    const std::size_t line_end_size = text.substr(cr).starts_with("\r\n") ? 2 : 1;
    text.remove_prefix(cr + line_end_size);
  }
  return settings;
}

ConfSettings ReadConfIni(const std::string& path) {
  FileText file = ReadWholeFile(path);
  if (file.text) return ParseConfIni(*file.text);
  ConfSettings defaults;
  if (!file.unread_reason.empty()) {
    defaults.error = FileError{path, "read", std::move(file.unread_reason)};
  }
  return defaults;
}

}  // namespace zarvo
