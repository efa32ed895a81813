// What the main window shows of the load: the frame the selector points
// at, the chart, and the news of loads and live reception.
#include <QFile>
#include <QLocale>

#include "decoder/channel_table.h"
#include "decoder/chart_overlay.h"
#include "decoder/chart_rows.h"
#include "decoder/display_format.h"
#include "ui/channel_grid.h"
#include "ui/form1.h"
#include "ui/load_progress_bar.h"
#include "ui/status_area.h"
#include "ui/status_line.h"
#include "ui/trend_chart.h"
#include "ui/window_limits.h"

namespace zarvo {
namespace {

const QString kTitle = QStringLiteral("ZARVO FM Telemetry Decoder (TESSOR)   ");
// Before the title while a channel has turned yellow or red unseen.
const QString kUnseenLimitMark = QStringLiteral("\u26A0 ");

QString FromBytes(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void Form1::InitChannelLabels() {
  table_.Reset();
  Frame2->InitChannelLabels();
}

void Form1::ShowFrame() {
  // Once a load has frames the selector stays within them. A load without
  // any shows a record never written, as at start, not one of a load before.
  static const FrameRecord kNeverWritten;
  const int frame_number = HScroll1->value();
  const FrameRecord& record =
      table_.FrameCount() == 0 ? kNeverWritten : table_.Frames(frame_number);
  const std::string separator = QLocale().decimalPoint().toStdString();
  for (int n = 0; n < kChannelCount; ++n) {
    // Values are ASCII but for the separator, which may lie outside Latin-1.
    Frame2->SetValueText(n,
                         QString::fromStdString(FormatChannelValue(n, record.Value[n], separator)));
  }
  Frame2->SetClockText(FromBytes(record.ObcTime));
  limits_->ShowFrame(*Frame2, table_.FrameCount() == 0 ? 0 : frame_number, record);
}

void Form1::SelectChannel(int channel) {
  selected_channel_ = channel;
  Frame1->setTitle(QString::fromStdString(ChannelCaption(channel)));
  Frame2->Highlight(channel);
  ShowFrame();
  plotted_channels_ = {channel};
  DrawChart(channel);
}

void Form1::OverlayChannel(int channel) {
  if (plotted_channels_.empty()) {
    SelectChannel(channel);
    return;
  }
  Frame2->MarkSelected(selected_channel_);  // the Ctrl+click does not select
  const OverlayChange change = zarvo::OverlayChannel(plotted_channels_, channel);
  if (!change.refusal.empty()) {
    ShowStatus(QString::fromStdString(change.refusal));
    return;
  }
  plotted_channels_ = change.channels;
  DrawChart(selected_channel_);
}

// Draws `channel` with the channels overlaid on it, if it is the one they
// were overlaid on.
void Form1::DrawChart(int channel) {
  const bool overlaid = !plotted_channels_.empty() && plotted_channels_.front() == channel;
  MSChart1->Draw(BuildChartRows(table_, overlaid ? plotted_channels_ : std::vector<int>{channel}),
                 Check1->isChecked(), limits_->ChartLimitsOf(channel));
}

void Form1::HScroll1_Change() { RefreshFramePosition(); }

void Form1::RefreshFramePosition() {
  const int count = table_.FrameCount();
  if (count == 0) {
    HScroll1->setEnabled(false);
    Text2->clear();  // no count of a load before
    return;
  }
  {
    const QSignalBlocker blocker(HScroll1);  // a lowered maximum clamps the value
    HScroll1->setRange(table_.FirstFrame(), count);
    HScroll1->setEnabled(true);
  }
  Text2->setText(QStringLiteral("#%1 / %2").arg(HScroll1->value()).arg(count));
  ShowFrame();
}

const HealthLimits& Form1::Limits() const { return limits_->Limits(); }

void Form1::ShowLimitNews() {
  setWindowTitle(limits_->UnseenWorse() ? kUnseenLimitMark + kTitle : kTitle);
  status_area_->ShowLimitNews(limits_->HeldNews());
  Text4->SetStanding(limits_->Refusal());
}

std::array<std::string, kChannelCount> Form1::ShownTexts() const {
  std::array<std::string, kChannelCount> texts;
  for (int n = 0; n < kChannelCount; ++n) texts[n] = Frame2->ValueText(n).toStdString();
  return texts;
}

void Form1::SetSnapshotControlsVisible(bool visible) {
  Check1->setVisible(visible);
  Command1->setVisible(visible);
}

QImage Form1::GrabClientArea() { return client_->grab().toImage(); }

void Form1::PrepareNewLoad() {
  InitChannelLabels();
  Frame2->ClearValues();
  limits_->StartLoad();
  status_area_->ShowReception(QString());
  HScroll1->setEnabled(false);  // the table is empty until a file has been read
}

void Form1::ShowStatus(const QString& text) { Text4->Show(text); }

void Form1::SetBusy(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

void Form1::FramesArrived() {
  // A disabled selector had no frames: the first ones shown are the newest.
  const bool on_last = !HScroll1->isEnabled() || HScroll1->value() == HScroll1->maximum();
  limits_->CheckNewFrames();
  RefreshFramePosition();
  if (on_last) HScroll1->setValue(HScroll1->maximum());  // runs the change once more
  DrawChart(selected_channel_);
}

void Form1::FrameReceived(int frame_number, std::string_view payload_text) {
  limits_->Push(frame_number, payload_text);
}

void Form1::ClearShownLoad() {
  RefreshFramePosition();  // no frames: no count, no selector
  DrawChart(selected_channel_);
  ShowStatus(QString());  // nor the news of the load before
}

void Form1::LimitChanged(int channel, bool worse, const QString& text) {
  limits_->Changed(channel, worse, text);
}

void Form1::ShowReception(const QString& text) { status_area_->ShowReception(text); }

void Form1::ShowStale(bool stale) { Frame2->SetStale(stale); }

void Form1::ShowLoadProgress(int log, int logs, double log_fraction) {
  status_area_->Progress()->Show(log, logs, log_fraction);
}

void Form1::EndLoadProgress() { status_area_->Progress()->Finish(); }

bool Form1::LoadCancelRequested() { return status_area_->Progress()->CancelClicked(); }

void Form1::FileLoaded() {
  limits_->CheckNewFrames();
  SelectChannel(3);
  Frame2->MarkSelected(3);
  RefreshFramePosition();
}

}  // namespace zarvo
