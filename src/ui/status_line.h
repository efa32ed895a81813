#pragma once

#include <QLineEdit>
#include <QString>
#include <QTimer>

namespace zarvo {

// The status line below the chart (Text4): a standing note (a refused
// limits file) before the news of the last command. A text too long for the
// line ends after a whole word with "…"; all of it is in the tool tip.
class StatusLine : public QLineEdit {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent);

  // The news of a command, in place of the one before.
  void Show(const QString& text);
  // Keeps the news shown now at the front for a few seconds, whatever
  // comes meanwhile, so that it can be read.
  void HoldForAWhile();
  // Told before the news until set to "".
  void SetStanding(const QString& text);

 private:
  void Compose();

  QString passing_note_;
  QString standing_;
  QString news_;
  QTimer passing_timer_;
};

}  // namespace zarvo
