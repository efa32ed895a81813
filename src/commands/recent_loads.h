#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zarvo {

// File → Open Recent holds this many loads.
inline constexpr int kMostRecentLoads = 8;

// The last loads, newest first, each the logs of one load in the order read;
// kept in the user's settings ($XDG_CONFIG_HOME/zarvo/zarvo-decoder.conf) for
// the next run.
QList<QStringList> RecentLoads();
void RememberRecentLoad(const QStringList& paths);

// `loads` with `load` first: once only, and no more than kMostRecentLoads.
QList<QStringList> WithLoadFirst(QList<QStringList> loads, const QStringList& load);

// What Open Recent says of a load: the name of its last log, and how many
// logs came before it ("pass2.kss and 1 more").
QString RecentLoadText(const QStringList& paths);

}  // namespace zarvo
