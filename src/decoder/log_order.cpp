/*
 * Orders log paths byte by byte as unsigned values with ASCII letters folded to lower case, and
 * keeps case-only variants in their given order through a stable sort.
 */
#include "decoder/log_order.h"

#include <algorithm>

#include "decoder/ascii_case.h"

namespace zarvo {

bool LogNameLess(std::string_view a, std::string_view b) {
  return std::ranges::lexicographical_compare(a, b, [](char x, char y) {
    return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
  });
}

std::vector<std::string> SortedLogFiles(std::vector<std::string> paths) {
  std::ranges::stable_sort(paths, LogNameLess);
  return paths;
}

}  // namespace zarvo
