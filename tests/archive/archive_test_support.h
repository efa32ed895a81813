#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "decoder/channel_table.h"

namespace zarvo::testing {

// Payload bytes whose on-board clock reads 2017-05-07 hh:mm:ss and whose
// first byte is `first`, to tell frames of one second apart.
inline std::array<int, kPayloadByteCount> ClockedBytes(int hour, int minute, int second,
                                                       int first = 0) {
  std::array<int, kPayloadByteCount> bytes{};
  bytes[0] = first;
  bytes[1] = second;
  bytes[2] = minute;
  bytes[3] = hour;
  bytes[4] = 7;
  bytes[5] = 5;
  bytes[6] = 17;
  return bytes;
}

// 80 hex digits, upper case unless asked otherwise.
inline std::string PayloadDigits(const std::array<int, kPayloadByteCount>& bytes,
                                 bool lower_case = false) {
  std::string digits;
  for (const int byte : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, lower_case ? "%02x" : "%02X", byte);
    digits += pair;
  }
  return digits;
}

// A frame's text as the load path tells it: a 16-byte header, the payload
// digits, and a tail.
inline std::string FrameText(const std::string& payload_digits, const std::string& tail = "\r",
                             const std::string& header = std::string(16, 'H')) {
  return header + payload_digits + tail;
}

// One KISS frame of a log: FEND, type byte, text, FEND (texts here hold no
// byte that needs escaping).
inline std::string KissFrame(const std::string& text) {
  return std::string("\xC0") + '\0' + text + "\xC0";
}

// The archive at `path`, opened for writing; null (and a failure) when it
// cannot be.
inline std::unique_ptr<Archive> OpenForWriting(const std::string& path) {
  ArchiveOpening opening = Archive::Open(path, ArchiveAccess::kWrite);
  if (opening.error) ADD_FAILURE() << opening.error->Message();
  return std::move(opening.archive);
}

}  // namespace zarvo::testing
