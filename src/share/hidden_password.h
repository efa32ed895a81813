#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// `text` with every occurrence of `password` starred out, so that no text for
// the user holds it, even where it was typed into the wrong field or a
// server's error repeats it.
std::string WithoutPassword(std::string text, std::string_view password);

}  // namespace zarvo
