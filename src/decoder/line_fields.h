#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// Texts from a log (stamps, above all) are bytes and may hold anything. These
// put one into a field of a printed line so that it cannot break the line.

// Appends `text` to a tab-separated line: tabs and line breaks would split
// the line, so they become blanks.
void AppendTsvField(std::string_view text, std::string& out);

// Appends `text` as a JSON string, quoted and escaped, a byte above 127 taken
// as Latin-1 (as the window shows it).
void AppendJsonString(std::string_view text, std::string& out);

}  // namespace zarvo
