/*
 * Makes line edits for optional numbers and reads them back, accepting a comma as the decimal
 * point.
 */
#include "ui/optional_number_edit.h"

#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "config/ini_lines.h"

namespace zarvo {

QLineEdit* MakeOptionalNumberEdit(QWidget* parent, const QString& name, const QString& label,
                                  std::optional<double> number, int whole_digits) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAccessibleName(label);
  if (number) edit->setText(QString::number(*number, 'f', QLocale::FloatingPointShortest));
  // At most whole_digits digits, then an optional point or comma and any digits. With 3, "-12,5"
  // is accepted and "1234" refused. Empty text matches, which is how none is entered.
  const QRegularExpression pattern(QStringLiteral(R"([-+]?\d{0,%1}([.,]\d*)?)").arg(whole_digits));
  edit->setValidator(new QRegularExpressionValidator(pattern, edit));
  return edit;
}

std::optional<double> OptionalNumber(const QLineEdit* edit) {
  // The comma becomes a point before parsing, so both spellings give the same number.
  return ParseIniNumber(edit->text().replace(QLatin1Char(','), QLatin1Char('.')).toStdString());
}

}  // namespace zarvo
