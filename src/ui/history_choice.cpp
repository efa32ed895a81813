/*
 * Keeps the History window's last period, channels and From/To times in the user's settings and
 * reads them back at the next opening. Each value is checked on its own, so a key that is missing
 * or cannot be used falls back to the caller's value while the others are still taken. Channels
 * are kept as a comma-joined list of numbers, and times as UTC stamp text that ParseUtcArgument
 * reads back.
 */
#include "ui/history_choice.h"

#include <QSettings>
#include <QStringList>

#include "commands/user_settings.h"
#include "decoder/channel_table.h"
#include "decoder/chart_overlay.h"

namespace zarvo {
namespace {

const QString kPeriodKey = QStringLiteral("history/period");
const QString kChannelsKey = QStringLiteral("history/channels");
const QString kFromKey = QStringLiteral("history/from");
const QString kToKey = QStringLiteral("history/to");

// When the kept text does not parse as a time, the fallback is returned instead.
UtcSeconds TimeOr(const QSettings& settings, const QString& key, UtcSeconds fallback) {
  return ParseUtcArgument(settings.value(key).toString().toStdString()).value_or(fallback);
}

}  // namespace

HistoryChoice RememberedHistoryChoice(const HistoryChoice& fallback) {
  const QSettings settings = UserSettings();
  HistoryChoice choice = fallback;
  bool number = false;
  const int period = settings.value(kPeriodKey).toInt(&number);
  // Only numbers from 0 to kBetween name a period; any other kept value leaves the fallback's
  // period.
  if (number && period >= 0 && period <= static_cast<int>(HistoryPeriod::kBetween)) {
    choice.period = static_cast<HistoryPeriod>(period);
  }
  std::vector<int> channels;
  for (const QString& text : settings.value(kChannelsKey).toString().split(QLatin1Char(','))) {
    const int channel = text.toInt(&number);
    // One bad entry discards the whole list, so "3,x" or "3,99" (with 99 past kChannelCount) gives
    // the fallback channels, not a part of them.
    if (!number || channel < 0 || channel >= kChannelCount) {
      channels.clear();
      break;
    }
    channels.push_back(channel);
  }
  // A list longer than the chart can plot is refused whole as well.
  if (!channels.empty() && channels.size() <= kMostPlottedChannels) choice.channels = channels;
  choice.from = TimeOr(settings, kFromKey, fallback.from);
  choice.to = TimeOr(settings, kToKey, fallback.to);
  return choice;
}

void RememberHistoryChoice(const HistoryChoice& choice) {
  QSettings settings = UserSettings();
  settings.setValue(kPeriodKey, static_cast<int>(choice.period));
  QStringList channels;
  for (const int channel : choice.channels) channels << QString::number(channel);
  settings.setValue(kChannelsKey, channels.join(QLatin1Char(',')));
  settings.setValue(kFromKey, QString::fromStdString(UtcStampText(choice.from)));
  settings.setValue(kToKey, QString::fromStdString(UtcStampText(choice.to)));
}

}  // namespace zarvo
