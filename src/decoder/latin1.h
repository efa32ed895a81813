#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// Texts from a log are bytes; where they must be UTF-8 (JSON, line protocol,
// the chart's labels) a byte above 127 is taken as Latin-1, as the window
// shows it.
inline void AppendLatin1AsUtf8(char c, std::string& out) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x80) {
    out.push_back(c);
  } else {
    out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
    out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
  }
}

inline std::string Latin1ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (const char c : text) AppendLatin1AsUtf8(c, utf8);
  return utf8;
}

}  // namespace zarvo
