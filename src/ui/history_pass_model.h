#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/history_data.h"

namespace zarvo {

// The History window's list of passes: number, start, duration, frames,
// the chosen channel's least and greatest value, the greatest elevation of a
// predicted pass, and sources; a missed pass greyed. A pass's
// sources are read from the archive when its row is first shown, so a list
// of thousands of passes costs no more than the rows in view.
class HistoryPassModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kNumber,
    kStart,
    kDuration,
    kFrames,
    kMin,
    kMax,
    kElevation,
    kSources,
    kColumnCount
  };

  explicit HistoryPassModel(QObject* parent = nullptr);

  // `passes` must outlive the model's use of them; `sources` reads a pass's.
  void Show(std::span<const HistoryPass> passes, int channel,
            std::function<std::vector<std::string>(const HistoryPass&)> sources);
  void SetChannel(int channel);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const std::vector<std::string>& SourcesOf(std::size_t row) const;

  std::span<const HistoryPass> passes_;
  int channel_ = 0;
  std::string decimal_separator_;
  std::function<std::vector<std::string>(const HistoryPass&)> read_sources_;
  mutable std::vector<std::optional<std::vector<std::string>>> sources_;
};

}  // namespace zarvo
