#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

#include "commands/command_seams.h"
#include "decoder/dump_lines.h"
#include "sky/orbit_sky.h"

namespace zarvo {

class OrbitElementsWindow;

// The satellite as the live window follows it, where the archive keeps
// elements and station.ini places the station: the next pass, or the one
// under way, in a label for the status area (kept up to date by the seams'
// clock), where the satellite was at a frame's time for the chart, and the
// Orbital elements window.
class OrbitWatch : public QObject {
  Q_OBJECT

 public:
  // The label is `window`'s.
  OrbitWatch(const CommandSeams& seams, QWidget* window);

  QLabel* StatusLabel() const { return label_; }
  // Reads the elements and the station anew.
  void Reload();
  // The satellite's place at a time, within the times the elements cover;
  // empty without elements. Valid until the next Reload.
  SatellitePlaceAt PlaceAt();
  // File → Orbital elements…: opens the window, or raises it.
  void ShowElementsWindow();

 signals:
  // After a Reload: the places told before may have changed.
  void Changed();
  // The label's text changed, or it was shown or hidden.
  void StatusChanged();

 private:
  void ShowPassStatus();

  CommandSeams seams_;
  QWidget* window_;
  QLabel* label_;
  QTimer tick_;
  std::optional<OrbitSky> sky_;
  QPointer<OrbitElementsWindow> elements_window_;
};

}  // namespace zarvo
