#include "commands/share_backlog.h"

#include <QFile>

#include "archive/delivery_queue.h"
#include "share/destination.h"
#include "share/share_status.h"

namespace zarvo {
namespace {

QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

}  // namespace

QString ShareBacklog(const std::string& archive_path, const StationSettings& settings,
                     const CommandSeams& seams) {
  const std::vector<Destination> destinations = EnabledDestinations(settings);
  if (archive_path.empty() || destinations.empty() || !SharingProblems(settings).empty()) {
    return QStringLiteral("nothing is shared: enable SiDS or InfluxDB in Edit → Preferences…, "
                          "Station and sharing");
  }
  ArchiveOpening opening = Archive::Open(archive_path, ArchiveAccess::kWrite);
  if (opening.error) return FromLocal(opening.error->Message());
  DeliveryQueue queue(*opening.archive);

  QString question;
  for (const Destination destination : destinations) {
    const auto backlog = queue.BacklogOf(DestinationKey(destination));
    if (backlog.error) return FromLocal(backlog.error->Message());
    if (backlog.value.receptions == 0) continue;
    question += QStringLiteral("%1: %2\n")
                    .arg(QString::fromUtf8(DestinationName(destination)),
                         FromLocal(BacklogText(backlog.value)));
  }
  if (question.isEmpty()) return QStringLiteral("the archive holds nothing that was not shared");
  const MessageRequest ask{
      .text = QStringLiteral("The archive holds frames that were never shared:\n\n") + question +
              QStringLiteral("\nSend them?"),
      .title = QStringLiteral("Share the archive's backlog"),
      .icon = MessageIcon::kNone};
  if (!seams.ask_yes_no(ask)) return QStringLiteral("the backlog stays unshared");

  long long queued = 0;
  for (const Destination destination : destinations) {
    const auto result = queue.QueueBacklog(DestinationKey(destination));
    if (result.error) return FromLocal(result.error->Message());
    queued += result.value;
  }
  return QStringLiteral("%1 receptions of the backlog are queued for sharing").arg(queued);
}

}  // namespace zarvo
