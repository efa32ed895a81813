/*
 * Presents a span of passes, which the model does not own, as a flat table for the History window.
 * Show resets the model with new passes, a channel and a callback for sources. SetChannel changes
 * only the Min and Max cells and headers, and SetSources fills in one row's sources once they have
 * been read. Sources are asked for lazily from data() and cached per row, so each row asks the
 * callback at most once for each Show.
 */
#include "ui/history_pass_model.h"

#include <QLocale>
#include <QPalette>

#include "history/history_texts.h"

namespace zarvo {

HistoryPassModel::HistoryPassModel(QObject* parent)
    : QAbstractTableModel(parent), decimal_separator_(QLocale().decimalPoint().toStdString()) {}

void HistoryPassModel::Show(std::span<const HistoryPass> passes, int channel,
                            SourcesAsked sources) {
  beginResetModel();
  passes_ = passes;
  channel_ = channel;
  ask_sources_ = std::move(sources);
  // Both caches get one slot per pass and start empty, so the rows of a new list are asked for
  // afresh.
  sources_.assign(passes_.size(), std::nullopt);
  sources_asked_.assign(passes_.size(), false);
  endResetModel();
}

void HistoryPassModel::SetSources(std::size_t row, std::vector<std::string> sources) {
  // A row past the current list is ignored rather than written.
  if (row >= sources_.size()) return;
  sources_[row] = std::move(sources);
  const int at = static_cast<int>(row);
  emit dataChanged(index(at, kSources), index(at, kSources));
}

void HistoryPassModel::SetChannel(int channel) {
  channel_ = channel;
  emit headerDataChanged(Qt::Horizontal, kMin, kMax);
  // The range kMin to kMax covers just the Min and Max columns, since the two are adjacent in
  // Column; an empty list has no cells to refresh.
  if (!passes_.empty()) emit dataChanged(index(0, kMin), index(rowCount() - 1, kMax));
}

int HistoryPassModel::rowCount(const QModelIndex& parent) const {
  // The table is flat, so any valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(passes_.size());
}

int HistoryPassModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

const std::vector<std::string>& HistoryPassModel::SourcesOf(std::size_t row) const {
  // Static, so the reference returned for a row without sources stays valid after the call.
  static const std::vector<std::string> kNone;
  // The asked flag is set before the callback runs; a callback that answers nullopt leaves the row
  // empty, and it is not asked again, until SetSources brings the list.
  if (!sources_[row] && !sources_asked_[row]) {
    sources_asked_[row] = true;
    if (ask_sources_) sources_[row] = ask_sources_(row, passes_[row]);
  }
  return sources_[row] ? *sources_[row] : kNone;
}

QVariant HistoryPassModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (role == Qt::TextAlignmentRole) {
    return index.column() == kStart || index.column() == kSources
               ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
               : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  // A missed pass is checked before any column, so its whole row is greyed and even its Sources
  // cell shows the missed tooltip instead of paths.
  if (role == Qt::ForegroundRole && passes_[row].Missed()) {
    return QPalette().brush(QPalette::Disabled, QPalette::Text);
  }
  if (role == Qt::ToolTipRole && passes_[row].Missed()) {
    return QStringLiteral("Predicted, and no frame was heard");
  }
  if (role == Qt::ToolTipRole && index.column() == kSources) {
    QStringList paths;
    for (const std::string& source : SourcesOf(row)) paths << QString::fromLocal8Bit(source);
    return paths.join(QLatin1Char('\n'));
  }
  if (role != Qt::DisplayRole) return {};
  // Pass numbers are 1-based: row 0 shows 1.
  if (index.column() == kNumber) return index.row() + 1;
  // Displaying the Sources cell is what triggers the lazy read, so only rows that get painted cost
  // a lookup.
  if (index.column() == kSources) return QString::fromLocal8Bit(SourcesText(SourcesOf(row)));
  // PassRow builds every text of the row, and the switch keeps the one this column needs.
  const HistoryPassRow texts = PassRow(passes_[row], channel_, decimal_separator_);
  switch (index.column()) {
    case kStart:
      return QString::fromStdString(texts.start);
    case kDuration:
      return QString::fromStdString(texts.duration);
    case kFrames:
      return QString::fromStdString(texts.frames);
    case kMin:
      return QString::fromStdString(texts.min);
    case kMax:
      return QString::fromStdString(texts.max);
    case kElevation:
      return QString::fromStdString(texts.elevation);
    default:
      return {};
  }
}

QVariant HistoryPassModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only the horizontal header has text; vertical sections and other roles get nothing.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const std::string_view unit = kChannels[channel_].unit;
  // With a unit the Min and Max headers gain it in brackets, so a unit "mA" gives "Min (mA)"; a
  // channel without a unit gets no brackets.
  const QString in_unit = unit.empty() ? QString()
                                       : QStringLiteral(" (%1)").arg(QString::fromUtf8(
                                             unit.data(), static_cast<qsizetype>(unit.size())));
  switch (section) {
    case kNumber:
      return QStringLiteral("Pass");
    case kStart:
      return QStringLiteral("Start (UTC)");
    case kDuration:
      return QStringLiteral("Duration");
    case kFrames:
      return QStringLiteral("Frames");
    case kSources:
      return QStringLiteral("Sources");
    case kMin:
      return QStringLiteral("Min") + in_unit;
    case kMax:
      return QStringLiteral("Max") + in_unit;
    case kElevation:
      return QStringLiteral("Elevation (°)");
    default:
      return {};
  }
}

}  // namespace zarvo
