/*
 * Writes each decoded telemetry frame as one tsv, json or influx line. DumpSink::Print decodes the
 * payload, numbers the frame and, with --orbit, looks up the satellite's place; DumpLineWriter
 * then picks the format in AppendLine and adds the place fields last. Channel value texts are
 * cached per channel and payload byte in value_places_, pointing into the shared texts_ string, so
 * each distinct value is formatted once however many frames repeat it. Strings from the log are
 * written as UTF-8, each byte taken as Latin-1.
 */
#include "decoder/dump_lines.h"

#include <charconv>
#include <cstring>

#include "decoder/display_format.h"
#include "decoder/latin1.h"
#include "decoder/line_fields.h"
#include "decoder/utc_time.h"

namespace zarvo {
namespace {

constexpr std::string_view kInfluxMeasurement = "zarvo_telemetry";

// Line protocol has no escape for a line break inside a string: a blank.
void AppendInfluxString(std::string_view text, std::string& out) {
  out.push_back('"');
  for (char c : text) {
    // Quotes and backslashes get a backslash before them, before the Latin-1 byte is widened to
    // UTF-8.
    if (c == '"' || c == '\\') out.push_back('\\');
    if (c == '\r' || c == '\n') c = ' ';
    AppendLatin1AsUtf8(c, out);
  }
  out.push_back('"');
}

// A field key or a tag's value.
void AppendInfluxKey(std::string_view key, std::string& out) {
  for (char c : key) {
    if (c == ' ' || c == ',' || c == '=') out.push_back('\\');
    out.push_back(c);
  }
}

}  // namespace

DumpLineWriter::TextPlace DumpLineWriter::MakeValueText(int channel, int byte) {
  const Channel& entry = kChannels[channel];
  // A channel without a payload byte (payload_byte 0) always shows the value 0, cached under byte
  // 0.
  const double value = entry.payload_byte == 0 ? 0.0 : Convert(entry.conversion, byte);
  const std::string text = FormatChannelValue(channel, value);
  TextPlace& place = value_places_[channel][byte];
  place = {static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size())};
  // The zero padding lets AppendTsv copy a fixed kTextCopyBytes block from any text's start
  // without reading past the end of texts_; appending can reallocate texts_, so a view from
  // ValueText lasts only until the next new text is made.
  texts_.append(text).append(kTextCopyBytes, '\0');
  return place;
}

std::string_view DumpLineWriter::ValueText(int channel, const RawBytes& raw_bytes) {
  const TextPlace place = ValuePlace(channel, raw_bytes);
  return std::string_view(texts_).substr(place.at, place.size);
}

void DumpLineWriter::Append(long long frame_number, std::string_view stamp,
                            const RawBytes& raw_bytes, std::string& out) {
  // A null place tells AppendLine there is no --orbit, unlike a present but empty optional.
  AppendLine(frame_number, stamp, raw_bytes, nullptr, out);
}

void DumpLineWriter::Append(long long frame_number, std::string_view stamp,
                            const RawBytes& raw_bytes, const std::optional<SatellitePlace>& place,
                            std::string& out) {
  AppendLine(frame_number, stamp, raw_bytes, &place, out);
}

void DumpLineWriter::AppendLine(long long frame_number, std::string_view stamp,
                                const RawBytes& raw_bytes,
                                const std::optional<SatellitePlace>* place, std::string& out) {
  switch (format_) {
    case DumpFormat::kTsv:
      AppendTsv(frame_number, stamp, raw_bytes, out);
      if (place != nullptr && *place) {
        AppendPlaceFields(**place, out);
      } else if (place != nullptr) {
        // With --orbit but no place, five tabs keep the five place columns, left empty.
        out.append("\t\t\t\t\t");
      }
      break;
    case DumpFormat::kJson:
      AppendJson(frame_number, stamp, raw_bytes, out);
      if (place != nullptr && *place) AppendPlaceFields(**place, out);
      // Closes the outer object that AppendJson leaves open, after any place fields.
      out.push_back('}');
      break;
    case DumpFormat::kInflux:
      AppendInflux(frame_number, stamp, raw_bytes, place, out);
      break;
  }
  out.push_back('\n');
}

void DumpLineWriter::AppendPlaceFields(const SatellitePlace& place, std::string& out) const {
  const auto number = [&out](double value, int decimals) {
    char text[32];
    // to_chars writes the fixed-point text without regard to locale, e.g. 37.216 with two decimals
    // as 37.22.
    out.append(
        text,
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
  };
  // json and influx take true or false as booleans; tsv spells the word out.
  const std::string_view sunlit = format_ == DumpFormat::kTsv ? (place.sunlit ? "sunlit" : "shadow")
                                                              : (place.sunlit ? "true" : "false");
  // tsv: the values alone; json: "key":value; influx: key=value.
  const auto field = [&](std::string_view key) {
    // Place fields follow the channel fields, so json and influx start each with a comma.
    switch (format_) {
      case DumpFormat::kTsv:
        out.push_back('\t');
        break;
      case DumpFormat::kJson:
        out.append(",\"").append(key).append("\":");
        break;
      case DumpFormat::kInflux:
        out.append(",").append(key).push_back('=');
        break;
    }
  };
  field("elevation");
  number(place.elevation_deg, 2);
  field("azimuth");
  number(place.azimuth_deg, 2);
  field("sunlit");
  out.append(sunlit);
  field("latitude");
  number(place.latitude_deg, 3);
  field("longitude");
  number(place.longitude_deg, 3);
}

void DumpLineWriter::AppendTsv(long long frame_number, std::string_view stamp,
                               const RawBytes& raw_bytes, std::string& out) {
  char number[24];
  out.append(number, std::to_chars(number, number + sizeof number, frame_number).ptr);
  out.push_back('\t');
  AppendTsvField(stamp, out);
  out.push_back('\t');
  out.append(ObcTime(raw_bytes).Text());

  // The values are short: each is copied as one fixed block of
  // kTextCopyBytes (the padding in texts_ makes that safe), and the line's
  // values go to `out` together.
  char values[kChannelCount * (1 + kTextCopyBytes)];
  char* next = values;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const TextPlace place = ValuePlace(channel, raw_bytes);
    *next++ = '\t';
    // A text longer than the block goes to `out` directly, after the values gathered so far, and
    // gathering restarts.
    if (place.size > kTextCopyBytes) {
      out.append(values, next);
      out.append(texts_, place.at, place.size);
      next = values;
      continue;
    }
    // The copy always moves kTextCopyBytes bytes but `next` advances only by the text's size, so
    // the next value overwrites the padding; the buffer holds a full block for every channel.
    std::memcpy(next, texts_.data() + place.at, kTextCopyBytes);
    next += place.size;
  }
  out.append(values, next);
}

void DumpLineWriter::AppendJson(long long frame_number, std::string_view stamp,
                                const RawBytes& raw_bytes, std::string& out) {
  out.append("{\"frame\":").append(std::to_string(frame_number)).append(",\"stamp\":");
  AppendJsonString(stamp, out);
  out.append(",\"obc_time\":");
  AppendJsonString(ObcTime(raw_bytes).Text(), out);
  out.append(",\"channels\":{");
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (channel > 0) out.push_back(',');
    AppendJsonString(kChannels[channel].name, out);
    out.push_back(':');
    const std::string_view text = ValueText(channel, raw_bytes);
    // Numbers are written bare as JSON numbers, words such as OPEN as strings.
    if (ShowsNumber(kChannels[channel].display)) {
      out.append(text);
    } else {
      AppendJsonString(text, out);
    }
  }
  out.push_back('}');  // the object is closed by the caller, after what --orbit adds
}

void DumpLineWriter::AppendInflux(long long frame_number, std::string_view stamp,
                                  const RawBytes& raw_bytes,
                                  const std::optional<SatellitePlace>* place, std::string& out) {
  out.append(kInfluxMeasurement);
  AppendInfluxFields(frame_number, stamp, raw_bytes, out);
  if (place != nullptr && *place) AppendPlaceFields(**place, out);
  if (const auto time = StampUtc(stamp)) {
    out.push_back(' ');
    // Appending nine zeros turns the seconds into nanoseconds, e.g. a count of 42 into
    // 42000000000.
    out.append(std::to_string(time->time_since_epoch().count())).append("000000000");
  }
}

void DumpLineWriter::AppendInfluxPoint(long long frame_number, std::string_view stamp,
                                       const RawBytes& raw_bytes, std::string_view station,
                                       std::int64_t time_ns, std::string& out) {
  // The tag follows the measurement with a comma and no blank; AppendInfluxFields supplies the
  // blank before the fields.
  out.append(kInfluxMeasurement).append(",station=");
  AppendInfluxKey(station, out);
  AppendInfluxFields(frame_number, stamp, raw_bytes, out);
  out.push_back(' ');
  out.append(std::to_string(time_ns)).push_back('\n');
}

void DumpLineWriter::AppendInfluxFields(long long frame_number, std::string_view stamp,
                                        const RawBytes& raw_bytes, std::string& out) {
  // The i suffix marks the frame number as an integer field in line protocol.
  out.append(" frame=").append(std::to_string(frame_number)).append("i,stamp=");
  AppendInfluxString(stamp, out);
  out.append(",obc_time=");
  AppendInfluxString(ObcTime(raw_bytes).Text(), out);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    out.push_back(',');
    AppendInfluxKey(kChannels[channel].name, out);
    out.push_back('=');
    const std::string_view text = ValueText(channel, raw_bytes);
    if (ShowsNumber(kChannels[channel].display)) {
      out.append(text);
    } else {
      AppendInfluxString(text, out);
    }
  }
}

void DumpSink::Print(const TelemetryOutcome& frame) {
  const RawBytes raw_bytes = DecodePayload(frame.payload_text);
  if (place_at_) {
    std::optional<SatellitePlace> place;
    if (const auto time = StampUtc(frame.stamp)) place = place_at_(*time);
    // Frame numbers start at 1 and count every frame printed; a stamp that StampUtc cannot read
    // leaves the place empty.
    writer_.Append(++frame_number_, frame.stamp, raw_bytes, place, lines_.Text());
  } else {
    writer_.Append(++frame_number_, frame.stamp, raw_bytes, lines_.Text());
  }
  // Handing on the buffer once it is full keeps memory flat over long logs.
  lines_.FlushIfFull();
}

}  // namespace zarvo
