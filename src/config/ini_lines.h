#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// The text between the blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view text);

// `text` in double quotes, as a message quotes what a file says.
std::string Quoted(std::string_view text);

// A number as a settings file writes it: "6", "-3.5", "+45"; not "6,0",
// "8.4 V" or "inf".
std::optional<double> ParseIniNumber(std::string_view text);

// Hands a settings file to inih's ini_parse_stream one line per call,
// counting lines: the handler of this inih build is not told a key's line,
// and it is not called for a section heading, so headings are handed to
// `on_heading` as they pass. A fault, the handler's or inih's, ends the
// reading at its line.
class IniLines {
 public:
  // Takes the trimmed name of a [heading]; false (after Refuse) refuses it.
  using OnHeading = std::function<bool(std::string_view name)>;

  IniLines(std::string_view text, OnHeading on_heading);

  // inih's reader: ini_parse_stream(&IniLines::Read, &lines, handler, user).
  static char* Read(char* buffer, int size, void* lines);

  // The line last handed to inih: the one whose key its handler is given.
  int Line() const { return line_number_; }
  // That line as the file holds it, without its indent and line end.
  std::string_view LineText() const { return line_text_; }

  // Refuses the line being read for `reason`; false, for the handler to return.
  bool Refuse(std::string reason);

  // "PATH line N: REASON" for the first fault, given what ini_parse_stream
  // returned; `syntax_reason` tells inih's own faults. nullopt when none.
  std::optional<std::string> Error(int inih_result, std::string_view path,
                                   std::string_view syntax_reason) const;

 private:
  struct Fault {
    int line;
    std::string reason;
  };

  char* NextLine(char* buffer, std::size_t size);

  std::string_view rest_;  // the text not yet handed to inih
  std::string_view line_text_;
  OnHeading on_heading_;
  int line_number_ = 0;
  std::optional<Fault> fault_;
};

// The skeleton of each settings file read with inih (limits.ini,
// station.ini): every [heading] and every key goes to the reader's
// TakeHeading and TakeKey, which return false after Refuse; the first fault
// is told with its line.
class IniParser {
 public:
  IniParser(const IniParser&) = delete;
  IniParser& operator=(const IniParser&) = delete;

 protected:
  explicit IniParser(std::string_view text);
  virtual ~IniParser() = default;

  // Reads the whole text: "PATH line N: REASON" for the first fault, where
  // `syntax_reason` tells inih's own; nullopt when there is none.
  std::optional<std::string> ParseAll(std::string_view path, std::string_view syntax_reason);

  virtual bool TakeHeading(std::string_view name) = 0;
  virtual bool TakeKey(std::string_view name, std::string_view value) = 0;

  bool Refuse(std::string reason) { return lines_.Refuse(std::move(reason)); }
  const IniLines& Lines() const { return lines_; }

 private:
  static int OnKey(void* parser, const char* section, const char* name, const char* value);

  IniLines lines_;
};

}  // namespace zarvo
