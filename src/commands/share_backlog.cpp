/*
 * Asks the user whether to queue the archive's unshared frames, and queues them on Yes. Every exit
 * returns the text for the status line. The settings are checked before the archive is opened for
 * writing. Each destination's backlog then becomes one line of a yes/no question put through the
 * seams, and QueueBacklogs runs on that same open archive only after the answer.
 */
#include "commands/share_backlog.h"

#include <QFile>

#include "share/destination.h"
#include "station/station_queue.h"

namespace zarvo {
namespace {

QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

}  // namespace

QString ShareBacklog(const std::string& archive_path, const StationSettings& settings,
                     const CommandSeams& seams) {
  // An empty path, no enabled destination and any sharing problem all give the same advice, and
  // the archive is never opened.
  if (archive_path.empty() || EnabledDestinations(settings).empty() ||
      !SharingProblems(settings).empty()) {
    return QStringLiteral(
        "nothing is shared: enable SiDS or InfluxDB in Edit → Preferences…, "
        "Station and sharing");
  }
  ArchiveOpening opening = Archive::Open(archive_path, ArchiveAccess::kWrite);
  if (opening.error) return FromLocal(opening.error->Message());
  const auto backlogs = BacklogsOf(*opening.archive, settings);
  if (backlogs.error) return FromLocal(backlogs.error->Message());
  // An empty backlog returns before asking, so the user is never asked about nothing.
  if (backlogs.value.empty())
    return QStringLiteral("the archive holds nothing that was not shared");

  QString question;
  // Each destination gives one line ending in a newline, so the question reads as a list between
  // its heading and "Send them?".
  for (const DestinationBacklog& backlog : backlogs.value) {
    question += FromLocal(BacklogLine(backlog)) + QStringLiteral("\n");
  }
  const MessageRequest ask{
      .text = QStringLiteral("The archive holds frames that were never shared:\n\n") + question +
              QStringLiteral("\nSend them?"),
      .title = QStringLiteral("Share the archive's backlog"),
      .icon = MessageIcon::kNone};
  if (!seams.ask_yes_no(ask)) return QStringLiteral("the backlog stays unshared");

  // Nothing is queued before the answer. The count shown is the value QueueBacklogs returns.
  const auto queued = QueueBacklogs(*opening.archive, settings);
  if (queued.error) return FromLocal(queued.error->Message());
  return QStringLiteral("%1 receptions of the backlog are queued for sharing").arg(queued.value);
}

}  // namespace zarvo
