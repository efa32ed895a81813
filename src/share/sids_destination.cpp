/*
 * Describes the SiDS destination: one reception per request, built by SidsRequest with the station
 * position, and a connection check that only asks whether the server answers at all.
 */
#include "share/sids_destination.h"

#include "share/share_requests.h"

namespace zarvo {
namespace {

ConnectionCheck CheckSids(const StationSettings& settings, HttpClient& client) {
  const StationSettings::Sids& sids = settings.sids;
  const std::string at = "SiDS at " + sids.url;
  // Any answer will do: a GET is not what the server takes frames by.
  const HttpAnswer answer = client.Send(ConnectionCheckGet(sids.url));
  if (!answer.Answered()) {
    return {"SiDS", false, at + " cannot be reached: " + UnreachableText(answer, sids.url)};
  }
  // Any status, even 404 or 500, counts as a pass; only a failure to connect is reported as a
  // problem.
  return {"SiDS", true, at + " answers (HTTP " + std::to_string(answer.status) + ")"};
}

}  // namespace

DestinationKind SidsDestination() {
  return {
      .destination = Destination::kSids,
      .key = "sids",
      .name = "SiDS",
      .batch = 1,
      .enabled = [](const StationSettings& settings) { return settings.sids.enabled; },
      .address = [](const StationSettings& settings) -> const std::string& {
        return settings.sids.url;
      },
      .request =
          [](std::span<const QueuedReception> batch, const StationSettings& settings,
             const StationPosition& position) {
            // The batch size is 1, so only the front reception is ever sent.
            return SidsRequest(batch.front(), settings, position);
          },
      .check = CheckSids,
  };
}

}  // namespace zarvo
