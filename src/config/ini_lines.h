#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// The text between the blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view text);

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
  OnHeading on_heading_;
  int line_number_ = 0;
  std::optional<Fault> fault_;
};

}  // namespace zarvo
