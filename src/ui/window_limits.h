#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "decoder/frame_table.h"
#include "limits/chart_limits.h"
#include "limits/table_checks.h"
#include "live/limits_follower.h"

namespace zarvo {

class ChannelGrid;
class LimitsWindow;

// The main window's health limits: the file, followed while the program
// runs; the checks of the table's frames; the grid's colours and the list
// of channels out of limits at the frame shown; and the news of live
// reception, held until the user has seen it.
class WindowLimits : public QObject {
  Q_OBJECT

 public:
  // Reads the limits file at `path` ("" for none); `table` is the window's.
  WindowLimits(const FrameTable& table, std::string path, QWidget* window);

  const HealthLimits& Limits() const { return follower_->Source().Limits(); }
  // Reads the file now (File → Reload limits).
  void Reload() { follower_->Reload(); }

  // A new load: its frames are checked from the first, and no news is held.
  void StartLoad();
  // Each telemetry frame as it comes (LiveView::FrameReceived).
  void Push(int frame_number, std::string_view payload_text) {
    checks_.Push(frame_number, payload_text);
  }
  // The table's frames not checked yet, after a load or new frames.
  void CheckNewFrames() { checks_.Follow(table_); }

  // The grid's colours at the frame shown (0 without frames), whose record
  // is `record`, and the list's rows.
  void ShowFrame(ChannelGrid& grid, int frame_number, const FrameRecord& record);
  ChartLimits ChartLimitsOf(int channel) const;
  // "Limits…": the list of channels out of limits at the frame shown.
  void ShowList(int frame_number);

  // A channel's state changed at a frame received (LiveView::LimitChanged).
  void Changed(int channel, bool worse, const QString& text);
  // The user has seen the channel's news (clicked it), or all of it (opened the list).
  void Seen(std::optional<int> channel);
  // The news held until seen; "" for none.
  const QString& HeldNews() const { return held_news_; }
  bool UnseenWorse() const { return !unseen_worse_.empty(); }
  // A refused file, told before the rest of the status line until the
  // user opens the list; "" for none.
  const QString& Refusal() const { return refusal_; }

 signals:
  // The file was read anew and taken: colours, chart and live reception follow.
  void LimitsChanged();
  // HeldNews, UnseenWorse or Refusal changed.
  void NewsChanged();
  // A note for the status line.
  void Note(const QString& text);

 private:
  void TakeReading(bool taken);
  void UpdateList(int frame_number);

  const FrameTable& table_;
  QWidget* window_;
  LimitsFollower* follower_;
  TableChecks checks_;
  QString held_news_;
  int held_news_channel_ = -1;
  std::set<int> unseen_worse_;  // channels that turned yellow or red, not yet seen
  QString refusal_;
  QPointer<LimitsWindow> list_;
  int list_frame_ = 0;  // the frame the list shows
};

}  // namespace zarvo
