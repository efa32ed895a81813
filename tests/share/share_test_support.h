/*
 * Helpers shared by the sharing tests: settings aimed at chosen destinations, live frames built
 * from the clocked-byte builders, an archive filled and queued for both destinations, and readers
 * for form bodies and delivery counts. Failures inside the helpers are reported with ADD_FAILURE,
 * so the calling test goes on with whatever value came back.
 */
#pragma once

#include <map>
#include <string>

#include "archive/archive_writer.h"
#include "archive/delivery_queue.h"
#include "archive/archive_test_support.h"
#include "share/station_settings.h"

namespace zarvo::testing {

// Settings that share with `sids_url` and `influx_url` (each "" for off).
inline StationSettings SharingSettings(const std::string& sids_url,
                                       const std::string& influx_url) {
  StationSettings settings;
  settings.callsign = "N0CALL";
  settings.latitude = 49.73145;
  settings.longitude = 8.95564;
  // An empty URL turns its destination off. The InfluxDB user and password are set either way.
  settings.sids = {.enabled = !sids_url.empty(), .url = sids_url, .norad_id = "99999"};
  settings.influx.enabled = !influx_url.empty();
  settings.influx.url = influx_url;
  settings.influx.user = "station";
  settings.influx.password = "secret-word";
  return settings;
}

// The frame heard live at 2017-05-07 08:47:SS, told apart by `first`.
inline std::string LiveFrame(int second, int first = 0) {
  return FrameText(PayloadDigits(ClockedBytes(8, 47, second, first)));
}

// Archives `count` live frames, one a second from 08:47:00, queued for
// both destinations.
inline void ArchiveLiveFrames(Archive& archive, int count) {
  archive.QueueLiveReceptionsFor({"sids", "influx"});
  ArchiveWriter writer(archive, "tnc 127.0.0.1:8001", true);
  for (int i = 0; i < count; ++i) {
    char stamp[32];
    // Frame i is stamped 08:47 plus i seconds, carrying into the next minute, so i = 61 gives
    // 08:48:01. Its first byte is i % 256, which keeps the frames apart.
    std::snprintf(stamp, sizeof stamp, "2017-05-07 08:%02d:%02d", 47 + i / 60, i % 60);
    writer.Add(FrameText(PayloadDigits(ClockedBytes(8, 47 + i / 60, i % 60, i % 256))), stamp);
  }
  if (auto result = writer.Commit(); result.error) ADD_FAILURE() << result.error->Message();
}

// The fields of a form body, decoded.
inline std::map<std::string, std::string> FormFields(const std::string& body) {
  const auto decoded = [](std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out.push_back(' ');
      } else if (text[i] == '%' && i + 2 < text.size() + 0) {
        out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
        i += 2;
      } else {
        out.push_back(text[i]);
      }
    }
    return out;
  };
  std::map<std::string, std::string> fields;
  std::string_view rest = body;
  while (!rest.empty()) {
    const std::string_view pair = rest.substr(0, rest.find('&'));
    // This removes the pair and its '&', or only the pair at the end, so the view is never stepped
    // past its end.
    rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
    const std::size_t equals = pair.find('=');
    fields[decoded(pair.substr(0, equals))] = decoded(pair.substr(equals + 1));
  }
  return fields;
}

inline DeliveryCounts CountsOf(Archive& archive, const std::string& destination) {
  const auto counts = DeliveryQueue(archive).Counts(destination);
  if (counts.error) ADD_FAILURE() << counts.error->Message();
  return counts.value;
}

}  // namespace zarvo::testing
