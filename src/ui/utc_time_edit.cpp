/*
 * Keeps a UTC time behind a line edit: SetTime stores the time and shows its stamp text, and when
 * editing finishes ReadTyped parses the trimmed text, either keeping the old time and emitting
 * Refused or storing the new one and emitting TimeTyped.
 */
#include "ui/utc_time_edit.h"

namespace zarvo {

UtcTimeEdit::UtcTimeEdit(UtcSeconds time, QWidget* parent) : QLineEdit(parent) {
  setPlaceholderText(QStringLiteral("YYYY-MM-DD HH:MM:SS"));
  setToolTip(QStringLiteral("A UTC time: YYYY-MM-DD HH:MM:SS, or a date for its midnight"));
  setMaxLength(32);
  setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
  SetTime(time);
  connect(this, &QLineEdit::editingFinished, this, &UtcTimeEdit::ReadTyped);
}

void UtcTimeEdit::SetTime(UtcSeconds time) {
  time_ = time;
  setText(QString::fromStdString(UtcStampText(time)));
}

void UtcTimeEdit::ReadTyped() {
  if (!isModified()) return;  // left without typing
  // Clearing the flag keeps a later editingFinished for the same text, such as Return followed by
  // leaving the box, from reading it a second time.
  setModified(false);
  const std::optional<UtcSeconds> typed = ParseUtcArgument(text().trimmed().toStdString());
  if (!typed) {
    emit Refused(text());
    return;
  }
  SetTime(*typed);
  emit TimeTyped();
}

}  // namespace zarvo
