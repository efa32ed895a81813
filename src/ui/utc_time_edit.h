#pragma once

#include <QLineEdit>
#include <QString>

#include "decoder/utc_time.h"

namespace zarvo {

// A UTC time the user types as "YYYY-MM-DD HH:MM:SS" (or a date alone, for
// midnight), read whole once the typing ends with Return or by leaving the
// box. A date-time box takes typing section by section and keeps what it
// showed before in a section the typing skipped over.
class UtcTimeEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit UtcTimeEdit(UtcSeconds time, QWidget* parent = nullptr);

  UtcSeconds Time() const { return time_; }
  // Shows `time`, as if typed.
  void SetTime(UtcSeconds time);

 signals:
  // The user typed a time; Time() holds it.
  void TimeTyped();
  // The user typed `text`, which is no time; Time() is what it was.
  void Refused(const QString& text);

 private:
  void ReadTyped();

  UtcSeconds time_;
};

}  // namespace zarvo
