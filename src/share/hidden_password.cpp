#include "share/hidden_password.h"

namespace zarvo {

std::string WithoutPassword(std::string text, std::string_view password) {
  if (password.empty()) return text;
  constexpr std::string_view kStars = "********";  // as many whatever its length
  for (std::size_t at = text.find(password); at != std::string::npos;
       at = text.find(password, at + kStars.size())) {
    text.replace(at, password.size(), kStars);
  }
  return text;
}

}  // namespace zarvo
