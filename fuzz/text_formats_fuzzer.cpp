// The text formats a frame is written in (the dump's tsv, json and influx
// lines) and the stamp reading they rest on, against what each promises:
// one line with the fields in place, valid UTF-8 wherever a reader expects it,
// and a stamp read as UTC that writes back as it was read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "decoder/channel_table.h"
#include "decoder/dump_lines.h"
#include "decoder/latin1.h"
#include "decoder/payload.h"
#include "decoder/utc_time.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "text_formats_fuzzer: %s\n", what);
  std::abort();
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3
                                                                     : (lead >> 3) == 30  ? 4
                                                                                          : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += length;
  }
  return true;
}

std::size_t Count(std::string_view text, char c) {
  std::size_t count = 0;
  for (const char x : text) count += x == c;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first 40 bytes are the payload's, the rest the stamp.
  if (size < zarvo::kPayloadByteCount) return 0;
  zarvo::RawBytes raw{};
  for (int i = 0; i < zarvo::kPayloadByteCount; ++i) raw[i] = data[i];
  const std::string_view stamp(reinterpret_cast<const char*>(data) + zarvo::kPayloadByteCount,
                               size - zarvo::kPayloadByteCount);

  const auto stamp_time = zarvo::StampUtc(stamp);
  if (stamp_time && zarvo::UtcStampText(*stamp_time) != stamp.substr(0, 19)) {
    Fail("a stamp read as UTC does not write back as it was");
  }
  if (const auto argument = zarvo::ParseUtcArgument(stamp)) {
    const std::string iso = zarvo::UtcIsoText(*argument);
    if (stamp.size() == 19 && iso.substr(0, 10) != stamp.substr(0, 10)) {
      Fail("a time argument does not write back as it was");
    }
  }
  if (!IsUtf8(zarvo::Latin1ToUtf8(stamp))) Fail("Latin-1 to UTF-8 gives no UTF-8");

  for (const auto format : {zarvo::DumpFormat::kTsv, zarvo::DumpFormat::kJson,
                            zarvo::DumpFormat::kInflux}) {
    std::string line;
    zarvo::DumpLineWriter(format).Append(7, stamp, raw, line);
    if (line.empty() || line.back() != '\n' || Count(line, '\n') != 1) Fail("not one line");
    switch (format) {
      case zarvo::DumpFormat::kTsv:
        if (Count(line, '\t') != 2 + zarvo::kChannelCount) Fail("tsv: not 36 fields");
        if (Count(line, '\r') != 0) Fail("tsv: a carriage return");
        break;
      case zarvo::DumpFormat::kJson:
        if (!IsUtf8(line)) Fail("json: no UTF-8");
        if (!line.starts_with("{\"frame\":7,\"stamp\":\"") || !line.ends_with("}}\n")) {
          Fail("json: not the object's frame");
        }
        for (const char c : line.substr(0, line.size() - 1)) {
          if (static_cast<unsigned char>(c) < 0x20) Fail("json: a raw control character");
        }
        break;
      case zarvo::DumpFormat::kInflux: {
        if (!IsUtf8(line)) Fail("influx: no UTF-8");
        if (Count(line, '\r') != 0) Fail("influx: a carriage return");
        const std::size_t last_blank = line.rfind(' ');
        const bool timed = last_blank != std::string::npos &&
                           line.find_first_not_of("-0123456789", last_blank + 1) == line.size() - 1;
        if (timed != stamp_time.has_value()) Fail("influx: time present without a UTC stamp");
        break;
      }
    }
  }
  return 0;
}
