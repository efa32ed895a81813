#pragma once

#include <clocale>
#include <locale>
#include <string>

namespace zarvo::testing {

// Sets the C and the C++ global locale to de_DE.UTF-8, which writes "3,5",
// for as long as it lives, as the window does from the environment: what
// goes to a peer or into a file must read the same. `available` is false
// where the system lacks that locale.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() : c_locale_(std::setlocale(LC_ALL, nullptr)) {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) return;
    try {
      cpp_locale_ = std::locale::global(std::locale("de_DE.UTF-8"));
      available = true;
    } catch (const std::runtime_error&) {
      std::setlocale(LC_ALL, c_locale_.c_str());
    }
  }
  ~DecimalCommaLocale() {
    if (!available) return;
    std::locale::global(cpp_locale_);
    std::setlocale(LC_ALL, c_locale_.c_str());
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  bool available = false;

 private:
  std::string c_locale_;
  std::locale cpp_locale_;
};

}  // namespace zarvo::testing
