/*
 * Builds the HTTP requests for both destinations. SidsRequest turns one reception into a URL-form
 * body of eight fields, with coordinates written by Degrees independent of locale and each value
 * escaped by FormEncoded. InfluxRequest turns a batch into one line-protocol POST to the
 * database's /write path, with Basic credentials and times in nanoseconds. Both use the same
 * 30-second timeout.
 */
#include "share/share_requests.h"

#include <array>
#include <charconv>
#include <cmath>

#include "decoder/dump_lines.h"
#include "decoder/kiss_reader.h"
#include "decoder/payload.h"

namespace zarvo {
namespace {

constexpr std::chrono::milliseconds kRequestTimeout{30'000};

// to_chars, not printf: the window's locale would write "49,73145N".
std::string Degrees(double value, char positive, char negative) {
  std::array<char, 32> text{};
  // fabs drops the sign, which is then written as the hemisphere letter instead: -8.95564 with 'E'
  // and 'W' gives "8.95564W".
  char* end =
      std::to_chars(text.begin(), text.end(), std::fabs(value), std::chars_format::fixed, 5).ptr;
  *end++ = value < 0 ? negative : positive;
  return {text.data(), end};
}

// The address with one path added, whether or not it ends in a slash.
std::string Below(std::string url, std::string_view path) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url.append(path);
}

}  // namespace

std::string FormEncoded(std::string_view text) {
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // ASCII alone: isalnum would take a locale's letters above 127 too.
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // ASCII letters, digits and these four marks pass through unchanged. Everything else,
    // including bytes above 127, becomes %XX in upper-case hex: "/" becomes %2F, and UTF-8 "é"
    // becomes %C3%A9.
    if (alnum || c == '-' || c == '.' || c == '_' || c == '*') {
      encoded.push_back(c);
    } else if (c == ' ') {
      encoded.push_back('+');
    } else {
      encoded.push_back('%');
      encoded.push_back(UpperHexDigit(byte >> 4));
      encoded.push_back(UpperHexDigit(byte));
    }
  }
  return encoded;
}

HttpRequest SidsRequest(const QueuedReception& queued, const StationSettings& settings,
                        const StationPosition& position) {
  const ArchivedReception& reception = queued.reception;
  // stamp_utc is dereferenced without a check, so every reception handed here must carry a UTC
  // stamp.
  const std::string timestamp = UtcIsoText(*reception.stamp_utc);  // ends in "Z"
  std::string frame_hex;
  AppendUpperHex(reception.frame_text, frame_hex);
  // The stamp's trailing "Z" is cut and ".000Z" is added, so "2017-05-07T08:47:01Z" becomes
  // "2017-05-07T08:47:01.000Z".
  const std::pair<std::string_view, std::string> fields[] = {
      {"noradID", settings.sids.norad_id},
      {"source", settings.callsign},
      {"timestamp", timestamp.substr(0, timestamp.size() - 1) + ".000Z"},
      {"frame", frame_hex},
      {"locator", "longLat"},
      {"longitude", Degrees(position.longitude, 'E', 'W')},
      {"latitude", Degrees(position.latitude, 'N', 'S')},
      {"version", ZARVO_VERSION},
  };
  HttpRequest request;
  request.url = settings.sids.url;
  request.content_type = "application/x-www-form-urlencoded";
  request.timeout = kRequestTimeout;
  for (const auto& [name, value] : fields) {
    // Fields are joined with "&" in array order as name=value. Only values are encoded, because
    // every name is plain ASCII.
    if (!request.body.empty()) request.body.push_back('&');
    request.body.append(name).append("=").append(FormEncoded(value));
  }
  return request;
}

HttpRequest InfluxRequest(std::span<const QueuedReception> batch, const StationSettings& settings) {
  HttpRequest request;
  // The database name is form-encoded, so a name containing a blank or "&" cannot break the query.
  request.url = Below(settings.influx.url,
                      "/write?db=" + FormEncoded(settings.influx.database) + "&precision=ns");
  request.content_type = "text/plain; charset=utf-8";
  request.user = settings.influx.user;
  request.password = settings.influx.password;
  request.timeout = kRequestTimeout;
  DumpLineWriter writer(DumpFormat::kInflux);
  for (const QueuedReception& queued : batch) {
    const ArchivedReception& reception = queued.reception;
    // The time is seconds times 10^9 plus the order within that second. Two receptions in second
    // 1494146821 with orders 0 and 1 get 1494146821000000000 and 1494146821000000001, so they stay
    // separate points.
    const std::int64_t time_ns =
        reception.stamp_utc->time_since_epoch().count() * 1'000'000'000 + queued.order_in_second;
    // Each point is appended straight onto the request body.
    writer.AppendInfluxPoint(reception.id, reception.stamp,
                             DecodePayload(PayloadOf(reception.frame_text)), settings.callsign,
                             time_ns, request.body);
  }
  return request;
}

}  // namespace zarvo
