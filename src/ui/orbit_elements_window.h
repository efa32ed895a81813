#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include "commands/command_seams.h"

namespace zarvo {

// File → Orbital elements…: the element sets the archive keeps, each with
// its epoch and age, and the ways to add one: from a file, or fetched from
// elements_url in station.ini (by `zarvo-decode orbit update`, in the
// background; Refresh shows what it kept).
class OrbitElementsWindow : public QWidget {
  Q_OBJECT

 public:
  explicit OrbitElementsWindow(const CommandSeams& seams, QWidget* parent = nullptr);

  // Reads the sets kept anew.
  void Refresh();

 signals:
  // Sets were added: what is computed from them may change.
  void ElementsChanged();

 private:
  void AddFromFile();
  void Fetch();
  void ShowStatus(const QString& text);

  CommandSeams seams_;
  QTableWidget* table_;
  QPushButton* add_;
  QPushButton* fetch_;
  QPushButton* refresh_;
  QLabel* status_;
};

}  // namespace zarvo
