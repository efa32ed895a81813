#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The order in which the logs of a load are read, the same in the window and
// on the command line: ascending by the whole path, byte by byte, without
// regard to the case of the letters A to Z (a.kss before B.kss, pass10.kss
// before pass2.kss). Names are bytes in no known encoding, so letters beyond
// ASCII sort by their bytes: "Éz.kss" (C3 89 in UTF-8) before "éa.kss" (C3 A9).
bool LogNameLess(std::string_view a, std::string_view b);

// `paths` in that order; paths equal but for case keep their order.
std::vector<std::string> SortedLogFiles(std::vector<std::string> paths);

}  // namespace zarvo
