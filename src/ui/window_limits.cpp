/*
 * Holds the window's health limits and the checks made with them. A LimitsFollower reads the file
 * again every second and on Reload, and TakeReading then rebuilds the checks from the new limits,
 * checks the table's frames again and refreshes the news and the open list. ShowFrame and
 * UpdateList derive the grid's states and the list's rows from the held checks, with the frame
 * number turned into a position counted from 1 within the table. Changed and Seen keep the held
 * news and the channels that got worse, each change followed by NewsChanged.
 */
#include "ui/window_limits.h"

#include <QFile>
#include <QLocale>

#include "limits/limit_summary.h"
#include "limits/limits_source.h"
#include "ui/channel_grid.h"
#include "ui/limits_window.h"

namespace zarvo {
namespace {

QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

std::string DecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

}  // namespace

WindowLimits::WindowLimits(const FrameTable& table, std::string path, QWidget* window)
    : QObject(window), table_(table), window_(window) {
  // A missing file gives no limits rather than a refusal; the source is read here, before the
  // follower takes it, so the checks built below already use its limits.
  LimitsSource source(std::move(path), MissingLimitsFile::kNoLimits);
  source.Read();
  follower_ = new LimitsFollower(std::move(source), std::chrono::seconds(1), this);
  connect(follower_, &LimitsFollower::Reloaded, this, &WindowLimits::TakeReading);
  // Built after follower_, since Limits() reads through it.
  checks_ = TableChecks(Limits());
  refusal_ = FromLocal(follower_->Source().RefusalNote());
}

void WindowLimits::TakeReading(bool taken) {
  const LimitsSource& source = follower_->Source();
  // Without a path there is nothing to take, so the checks, news and list stay as they were.
  if (source.Path().empty()) {
    emit Note(QStringLiteral("No limits file to read"));
    return;
  }
  refusal_ = FromLocal(source.RefusalNote());
  // When the reading was not taken the old checks stay, and only the refusal note, the news and
  // the list are refreshed.
  if (taken) {
    // The frames held are checked anew; those the table let go of cannot count.
    checks_ = TableChecks(Limits());
    checks_.Follow(table_);
    emit LimitsChanged();
    emit Note(QStringLiteral("Limits read anew from ") + FromLocal(source.Path()));
  }
  emit NewsChanged();
  UpdateList(list_frame_);
}

void WindowLimits::StartLoad() {
  checks_ = TableChecks(Limits());
  held_news_.clear();
  held_news_channel_ = -1;
  unseen_worse_.clear();
  emit NewsChanged();
}

// The persisted state at the frame: the frames before it count, as when the
// frames came in one by one.
void WindowLimits::ShowFrame(ChannelGrid& grid, int frame_number, const FrameRecord& record) {
  // The table position is frame_number - FirstFrame + 1; with a first frame of 40, frame 42 gives
  // 3, and frame 0 (no frames) gives 0.
  const std::array<ShownLimit, kChannelCount> shown = ShownLimits(
      Limits(), checks_.Held(table_),
      frame_number >= 1 ? frame_number - table_.FirstFrame() + 1 : 0, record, DecimalSeparator());
  for (int n = 0; n < kChannelCount; ++n) {
    grid.SetLimitState(n, shown[n].state, QString::fromStdString(shown[n].tooltip));
  }
  UpdateList(frame_number);
}

ChartLimits WindowLimits::ChartLimitsOf(int channel) const {
  if (channel < 0 || channel >= kChannelCount) return {};
  return BuildChartLimits(Limits().channels[channel], channel, checks_.Held(table_));
}

void WindowLimits::ShowList(int frame_number) {
  ShowLimitsWindow(list_, window_);
  refusal_.clear();  // the list's heading tells it from now on
  // Opening the list counts as seeing every channel's news.
  Seen(std::nullopt);
  UpdateList(frame_number);
}

void WindowLimits::UpdateList(int frame_number) {
  list_frame_ = frame_number;
  // list_ is null while no list window exists, but the frame is still kept so TakeReading can
  // refresh the list at it later.
  if (!list_) return;
  const int count = table_.FrameCount();
  std::vector<LimitSummaryRow> rows;
  // Without frames the rows stay empty, and the heading is told so through rows.empty().
  if (count > 0) {
    rows = LimitSummary(Limits(), checks_.Held(table_), frame_number - table_.FirstFrame() + 1,
                        table_.Frames(frame_number), DecimalSeparator());
  }
  list_->Show(FromLocal(LimitsListHeading(follower_->Source(), frame_number, count, rows.empty())),
              rows);
}

void WindowLimits::Changed(int channel, bool worse, const QString& text) {
  held_news_ = text;
  held_news_channel_ = channel;
  // A channel that improves keeps any earlier mark; only Seen removes it.
  if (worse) unseen_worse_.insert(channel);
  emit NewsChanged();
}

void WindowLimits::Seen(std::optional<int> channel) {
  if (channel) {
    unseen_worse_.erase(*channel);
  } else {
    unseen_worse_.clear();
  }
  // Seeing a single channel drops the held text only when that text is about this channel;
  // otherwise only its worse mark goes.
  if (!channel || *channel == held_news_channel_) {
    held_news_.clear();
    held_news_channel_ = -1;
  }
  emit NewsChanged();
}

}  // namespace zarvo
