#pragma once

#include <QLineEdit>
#include <QString>
#include <optional>

namespace zarvo {

// A field for a number station.ini may leave out: empty for none, typed with
// a point or a comma, shown back as the shortest text that reads as the same
// number, so that an untouched field is no change. `whole_digits` bounds the
// digits before the point.
QLineEdit* MakeOptionalNumberEdit(QWidget* parent, const QString& name, const QString& label,
                                  std::optional<double> number, int whole_digits);

// What the field holds; a lone sign or point is no number yet: none.
std::optional<double> OptionalNumber(const QLineEdit* edit);

}  // namespace zarvo
