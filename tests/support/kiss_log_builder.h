#pragma once

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "decoder/channel_table.h"

namespace zarvo::testing {

// Builds small KISS logs byte by byte: a time-stamp frame before each
// telemetry frame, whose payload bytes the test chooses.
class KissLogBuilder {
 public:
  KissLogBuilder& Stamp(const std::string& text) {
    bytes_ += Frame(text);
    return *this;
  }

  // A telemetry frame whose payload byte n + 1 is bytes[n].
  KissLogBuilder& Telemetry(const std::array<int, kPayloadByteCount>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text(16, 'H');
    for (int byte : bytes) {
      text += kDigits[(byte >> 4) & 15];
      text += kDigits[byte & 15];
    }
    bytes_ += Frame(text + "\r");
    return *this;
  }

  // `count` frames stamped 08:00:00, 08:00:01, ... with the battery byte
  // (payload byte 10) counting up from `first_battery_byte`.
  KissLogBuilder& Pass(int count, int first_battery_byte = 0) {
    for (int i = 0; i < count; ++i) {
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "2017-05-07 08:%02d:%02d", (i / 60) % 60, i % 60);
      std::array<int, kPayloadByteCount> bytes{};
      bytes[9] = (first_battery_byte + i) % 256;
      Stamp(stamp).Telemetry(bytes);
    }
    return *this;
  }

  const std::string& bytes() const { return bytes_; }

  void WriteTo(const std::filesystem::path& path) const {
    std::ofstream(path, std::ios::binary) << bytes_;
  }

 private:
  static std::string Frame(const std::string& text) {
    return std::string("\xC0") + '\0' + text + "\xC0";
  }

  std::string bytes_;
};

// The whole of a file, byte for byte; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("zarvo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

}  // namespace zarvo::testing
