#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <array>

#include "decoder/channel_table.h"
#include "ui/caption_frame.h"

namespace zarvo {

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

  void SetValueText(int channel, const QString& text) { Text1[channel]->setText(text); }
  QString ValueText(int channel) const { return Text1[channel]->text(); }
  void ClearValues();
  void SetClockText(const QString& text) { Label1->setText(text); }

  // Light yellow behind the selected channel's value, white behind the rest.
  void Highlight(int channel);

  QString ChannelName(int channel) const { return Option1[channel]->text(); }
  QString UnitCaption(int channel) const { return Label2[channel]->text(); }
  void MarkSelected(int channel) { Option1[channel]->setChecked(true); }

 signals:
  void ChannelClicked(int channel);

 private:
  std::array<QRadioButton*, kChannelCount> Option1{};
  std::array<QLineEdit*, kChannelCount> Text1{};
  std::array<QLabel*, kChannelCount> Label2{};
  QLabel* Label3 = nullptr;
  QLabel* Label1 = nullptr;
};

}  // namespace zarvo
