// Any bytes as conf.ini: read from a file by ReadConfIni and as text by
// ParseConfIni, both checked against a line-by-line reading of the file's
// rules.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/conf_ini.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "conf_ini_fuzzer: %s\n", what);
  std::abort();
}

// Folds only ASCII a to z; every other byte, including non-ASCII letters, is left as it is, so
// such keys never match.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Only spaces and tabs are trimmed; any other whitespace stays part of the key or value.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

void Apply(std::string_view line, zarvo::ConfSettings& settings) {
  // A line is a comment only when '#' is its very first byte, so " #IMAGE_PATH=x" is still read as
  // a setting.
  if (line.empty() || line.front() == '#') return;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  // The key is everything before the first '=', so a value may hold more: " image_path = a=b "
  // gives key IMAGE_PATH and value "a=b". A later line overwrites an earlier one.
  const std::string key = Upper(Trim(line.substr(0, equals)));
  const std::string_view value = Trim(line.substr(equals + 1));
  if (key == "IMAGE_PATH") settings.image_path = std::string(value);
  // Any value other than YES in any case, including an empty one, sets the flag to false.
  if (key == "SCREENSHOT") settings.show_screenshot_button = Upper(value) == "YES";
}

// Lines end at CR LF, at a lone CR or at a lone LF.
zarvo::ConfSettings ReadLineByLine(std::string_view text) {
  zarvo::ConfSettings settings;
  std::string line;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\r' && text[at] != '\n') {
      line += text[at];
      continue;
    }
    Apply(line, settings);
    line.clear();
    // Skips the LF of a CR LF pair so the pair ends one line, not two.
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
  }
  // A last line with no line end is still applied.
  Apply(line, settings);
  return settings;
}

bool Same(const zarvo::ConfSettings& a, const zarvo::ConfSettings& b) {
  return a.image_path == b.image_path && a.show_screenshot_button == b.show_screenshot_button;
}

std::string AsFile(std::string_view text) {
  // The in-memory file is made once and reused; truncating it first keeps the tail of a longer
  // earlier input out of this one.
  static const int fd = memfd_create("conf_ini_fuzzer", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) Fail("cannot make the in-memory file");
  if (::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
    Fail("cannot write the in-memory file");
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const zarvo::ConfSettings want = ReadLineByLine(text);
  if (!Same(zarvo::ParseConfIni(text), want)) Fail("ParseConfIni");
  // The file path is checked only for inputs of at most kMaxConfIniBytes; ParseConfIni gets every
  // size.
  if (size <= zarvo::kMaxConfIniBytes && !Same(zarvo::ReadConfIni(AsFile(text)), want)) {
    Fail("ReadConfIni");
  }
  return 0;
}
