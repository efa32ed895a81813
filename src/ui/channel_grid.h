#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <array>

#include "decoder/channel_table.h"
#include "limits/health_limits.h"
#include "ui/caption_frame.h"

namespace zarvo {

class ValueBox;

// The EPS group box: for every channel a selector (Option1), a value box
// (Text1) and a unit label (Label2), three channels a row, plus the on-board
// clock (Label1) beside the last channel.
class ChannelGrid : public CaptionFrame {
  Q_OBJECT

 public:
  explicit ChannelGrid(QWidget* parent = nullptr);

  // Captions the selectors with the channel names and the unit labels with
  // the units of channels 0 to 7 and 13 to 27; the others stay empty.
  void InitChannelLabels();

  void SetValueText(int channel, const QString& text);
  QString ValueText(int channel) const;
  void ClearValues();
  void SetClockText(const QString& text) { Label1->setText(text); }

  // Light yellow behind the selected channel's value, white behind the rest.
  // A value out of limits keeps its amber or red; when selected it is framed
  // in the light yellow instead.
  void Highlight(int channel);
  // A channel's state at the frame shown, and the limit it crosses there for
  // its tool tip; black text on amber or red while it is out of limits.
  void SetLimitState(int channel, LimitState state, const QString& crossed);
  // Greys the values while no packet has come for long, until the next one.
  void SetStale(bool stale);

  void MarkSelected(int channel) { Option1[channel]->setChecked(true); }

 signals:
  // A click on a channel's selector; `add_to_chart` when Ctrl was held.
  void ChannelClicked(int channel, bool add_to_chart);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether Ctrl was held when the last click on a selector ended.
  bool ctrl_click_ = false;
  std::array<QRadioButton*, kChannelCount> Option1{};
  std::array<ValueBox*, kChannelCount> Text1{};
  std::array<QLabel*, kChannelCount> Label2{};
  QLabel* Label3 = nullptr;
  QLabel* Label1 = nullptr;
};

}  // namespace zarvo
