#include "decoder/line_fields.h"

#include "decoder/latin1.h"

namespace zarvo {

void AppendTsvField(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.append(text);
  // Through a plain pointer and count, which the compiler turns into a
  // vector loop: a dump writes a stamp per line.
  char* const field = out.data() + start;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = field[i];
    field[i] = c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
  }
}

void AppendJsonString(std::string_view text, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out.append("\\u00");
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else {
      AppendLatin1AsUtf8(c, out);
    }
  }
  out.push_back('"');
}

}  // namespace zarvo
