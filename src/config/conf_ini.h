#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/file_error.h"

namespace zarvo {

// Looked for in the program's own folder, then in the user's (ConfIniPath).
inline constexpr std::string_view kConfIniFileName = "conf.ini";

// A conf.ini larger than this is no configuration file; it counts as unreadable.
// Far above any real one, low enough that start-up never stalls on a huge file.
inline constexpr std::size_t kMaxConfIniBytes = std::size_t{4} << 20;

// What conf.ini sets. An empty field means its key was absent, so the
// window's default stands.
struct ConfSettings {
  std::optional<std::string> image_path = {};       // snapshot folder prefix, taken as written
  std::optional<bool> show_screenshot_button = {};  // true only for the value YES
  // The program that turns a snapshot into a PNG; "" for the window's own
  // PNG writer. Absent: nconvert, or the own writer where it is not installed.
  std::optional<std::string> converter = {};
  // Why a conf.ini that is there was not read ("Is a directory", ...); none
  // when it was read, and when there is none, as there need not be.
  std::optional<FileError> error = {};
};

// Reads the settings from the text of conf.ini (8-bit bytes).
//
// A line ends at CR LF, at a lone CR or at a lone LF (what editors on this
// system write), so a file written with any of them reads the same. Empty lines and lines beginning
// with "#" are skipped, and so is a line without "=". The key is the text
// before the first "=", the value the text after it, both trimmed of spaces
// and tabs. Keys IMAGE_PATH, SCREENSHOT and CONVERTER are matched whatever
// their case; other keys are ignored; a key given twice: the later line wins.
ConfSettings ParseConfIni(std::string_view text);

// `text` with the settings of `settings` written in, in the file's own form:
// "KEY = value" lines ending in CR LF. The first line of each
// key takes the new value and later lines of that key go; a key that no line
// sets is added at the end, and a field that is absent takes its key out, so
// that the default stands. Every other line (comments, keys this program does
// not know, lines without "=") is kept as it was, with a CR LF end. Values are
// written as they are and hold no line end.
std::string RewriteConfIni(std::string_view text, const ConfSettings& settings);

// Reads and parses the file at `path`. A missing or unreadable file, one that
// is not a regular file, or one above kMaxConfIniBytes gives no settings; all
// but a missing one also give the reason.
ConfSettings ReadConfIni(const std::string& path);

}  // namespace zarvo
