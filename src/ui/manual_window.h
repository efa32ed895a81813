#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace zarvo {

// Help → Manual: the user's guide, the README's part between its two marks,
// with its pictures. Built into the program, so it reads the same installed
// or run from the build tree. Modeless, deleted when closed.
class ManualWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ManualWindow(QWidget* parent = nullptr);
};

// The part of a README (Markdown) the manual shows; the whole text when a
// mark is missing.
QString ManualPart(const QString& readme);

// Opens the one manual window, or brings it to the front.
ManualWindow* ShowManualWindow(QPointer<ManualWindow>& instance, QWidget* parent);

}  // namespace zarvo
