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
// sources are asked for when its row is first shown, so a list of thousands
// of passes costs no more than the rows in view; those not known at once
// are shown when SetSources brings them.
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

  // A pass's sources, or none while they are being read (for SetSources).
  using SourcesAsked =
      std::function<std::optional<std::vector<std::string>>(std::size_t row, const HistoryPass&)>;

  // `passes` must outlive the model's use of them.
  void Show(std::span<const HistoryPass> passes, int channel, SourcesAsked sources);
  void SetChannel(int channel);
  void SetSources(std::size_t row, std::vector<std::string> sources);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // Empty while they are being read.
  const std::vector<std::string>& SourcesOf(std::size_t row) const;

  std::span<const HistoryPass> passes_;
  int channel_ = 0;
  std::string decimal_separator_;
  SourcesAsked ask_sources_;
  mutable std::vector<std::optional<std::vector<std::string>>> sources_;
  mutable std::vector<bool> sources_asked_;
};

}  // namespace zarvo
