/*
 * Implements zarvo-decode orbit update. It parses --archive and --config, reads elements_url from
 * the station settings, and stops with the usage status when that address is missing or is not
 * http(s). It then opens the archive for writing and asks its OrbitStore when the address was last
 * fetched, sending no request while kElementFetchInterval has not passed. Any answer is recorded
 * as a fetch before it is judged, so a refusal or an oversized body still waits out the interval.
 * Only a status-200 body that parses is added as element sets.
 */
#include "live_cli/orbit_update.h"

#include <ostream>
#include <vector>

#include "archive/archive_path.h"
#include "archive/orbit_store.h"
#include "cli/decode_command.h"
#include "sky/orbit_sky.h"
#include "decoder/ascii_case.h"
#include "orbit/tle.h"
#include "share/station_settings.h"

namespace zarvo::cli {
namespace {

constexpr std::string_view kProgram = "zarvo-decode";

constexpr std::string_view kUsage =
    R"(Usage: zarvo-decode orbit update [--archive FILE] [--config FILE]
Fetches the element sets at elements_url of [orbit] in the station settings
and keeps those the archive does not hold yet. The address is fetched at
most once every 12 hours; before then nothing is asked.

  --archive FILE  the archive (default ~/.local/share/zarvo/archive.sqlite)
  --config FILE   the station settings (default station.ini in
                  $XDG_CONFIG_HOME/zarvo, or in ~/.config/zarvo)
  -h, --help      print this help and exit

Exit status: 0 fetched and kept, or not due yet; 1 no answer, a refusal, sets
that do not read, or an archive that cannot be written; 2 wrong usage, or
station settings that cannot be read or name no address.
)";

// Prints the message under the program name and returns the status, so callers can return it in
// one line.
int Failure(std::ostream& err, int status, const std::string& message) {
  err << kProgram << ": " << message << '\n';
  return status;
}

bool IsHttpAddress(std::string_view url) {
  return EqualsIgnoringAsciiCase(url.substr(0, 7), "http://") ||
         EqualsIgnoringAsciiCase(url.substr(0, 8), "https://");
}

// The first line of a refusal's body, as much as fits a message.
std::string FirstLine(std::string_view body) {
  // With no line break, find_first_of returns npos and the whole body is kept; the first line is
  // then cut to 200 characters.
  body = body.substr(0, body.find_first_of("\r\n"));
  return std::string(body.substr(0, 200));
}

}  // namespace

int RunOrbitUpdate(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const HttpClientFactory& make_client, const OrbitClock& now) {
  OrbitFiles files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      out << kUsage << std::flush;
      return kExitSuccess;
    }
    // Both "--archive=FILE" and "--archive FILE" are taken; with no '=' the whole argument is the
    // option name.
    const std::size_t equals = arg.find('=');
    const std::string option = arg.substr(0, equals);
    if (option != "--archive" && option != "--config") {
      err << kProgram << ": 'update' takes no argument '" << arg << "'\nTry '" << kProgram
          << " orbit --help'.\n";
      return kExitUsage;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    // An empty value, from "--archive=" or an option given last, is a usage error. A repeated
    // option keeps its last value.
    if (value.empty()) return Failure(err, kExitUsage, option + " needs a file");
    (option == "--archive" ? files.archive : files.config) = value;
  }

  const std::string config = files.config.empty() ? DefaultStationSettingsPath() : files.config;
  const StationSettingsRead read = ReadStationSettings(config);
  if (read.error) return Failure(err, kExitUsage, *read.error);
  const std::string& url = read.settings.orbit.elements_url;
  if (url.empty()) {
    return Failure(err, kExitUsage,
                   config +
                       " gives no elements_url in [orbit]: nothing is fetched until it "
                       "names where the satellite's element sets are published");
  }
  if (!IsHttpAddress(url)) {
    return Failure(
        err, kExitUsage,
        "elements_url \"" + url + "\" in " + config + " is not an http:// or https:// address");
  }

  const std::string path = files.archive.empty() ? DefaultArchivePath() : files.archive;
  // An empty default path means neither HOME nor XDG_DATA_HOME is set, as the message says.
  if (path.empty()) {
    return Failure(err, kExitFileFailed,
                   "no archive: HOME and XDG_DATA_HOME are unset; give --archive FILE");
  }
  const ArchiveOpening opening = Archive::Open(path, ArchiveAccess::kWrite);
  if (opening.error) return Failure(err, kExitFileFailed, opening.error->Message());
  OrbitStore store(*opening.archive);
  // Times are whole seconds, so the stored fetch time and the interval compare exactly.
  const UtcSeconds time = std::chrono::floor<std::chrono::seconds>(now());
  const auto last = store.LastFetch(url);
  if (last.error) return Failure(err, kExitFileFailed, last.error->Message());
  // For example, with a last fetch at 00:00, a run at 11:59 is skipped and told to wait until
  // 12:00. At 12:00 the difference equals the interval, so the fetch goes ahead.
  if (last.value && time - *last.value < kElementFetchInterval) {
    out << url << " was fetched at " << UtcIsoText(*last.value) << "; it is fetched again from "
        << UtcIsoText(*last.value + kElementFetchInterval) << '\n'
        << std::flush;
    return kExitSuccess;
  }

  const auto client = make_client();
  HttpRequest request;
  request.method = HttpRequest::Method::kGet;
  request.url = url;
  const HttpAnswer answer = client->Send(request);
  // No answer is not recorded as a fetch, so the next run tries again at once.
  if (!answer.Answered()) {
    return Failure(err, kExitFileFailed, url + " could not be fetched: " + answer.error);
  }
  // An answer counts as a fetch whatever it says: the service was asked.
  if (const auto error = store.SetLastFetch(url, time)) {
    return Failure(err, kExitFileFailed, error->Message());
  }
  if (answer.status != 200) {
    return Failure(
        err, kExitFileFailed,
        url + " answered " + std::to_string(answer.status) + ": " + FirstLine(answer.body));
  }
  // A body at the limit is taken as cut short and is refused rather than parsed in part.
  if (answer.body.size() >= kHttpBodyLimit) {
    return Failure(err, kExitFileFailed,
                   url + " answered with more than " + std::to_string(kHttpBodyLimit / 1024) +
                       " KiB, which is not kept whole: give the address of this satellite's "
                       "element sets alone");
  }
  const ElementSetsRead sets = ParseElementSets(answer.body);
  if (sets.error) {
    return Failure(err, kExitFileFailed, url + " " + *sets.error + "; nothing of it was kept");
  }
  std::vector<StoredElementSet> stored;
  std::vector<int> satellites;
  for (const ElementSet& set : sets.sets) {
    stored.push_back(ToStored(set));
    satellites.push_back(set.catalogue_number);
  }
  // added.value counts the sets the archive did not hold yet, and ElementCountsText sets it beside
  // the number of sets received.
  const ArchiveResult<int> added = store.AddElementSets(stored, time);
  if (added.error) return Failure(err, kExitFileFailed, added.error->Message());
  out << url << ": " << ElementCountsText(sets.sets.size(), added.value, satellites) << '\n'
      << std::flush;
  return kExitSuccess;
}

}  // namespace zarvo::cli
