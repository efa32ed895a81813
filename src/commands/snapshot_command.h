#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "commands/command_seams.h"
#include "commands/open_command.h"

namespace zarvo {

// What the snapshot needs from the main window.
class SnapshotView {
 public:
  virtual ~SnapshotView() = default;
  // The "B" box and the "S" button are left out of the picture.
  virtual void SetSnapshotControlsVisible(bool visible) = 0;
  // The window's client area (below the menu bar) as it is drawn now.
  virtual QImage GrabClientArea() = 0;
  virtual void ShowStatus(const QString& text) = 0;
};

inline const QString kConverterProgram = QStringLiteral("nconvert");
inline const QString kConverterMissingMessage = QStringLiteral("nconvert.exe not found");

// The converter's arguments: PNG out, the window background transparent, 256
// colours, quiet, the BMP deleted afterwards. The snapshot is one argument of
// its own, so blanks or a leading "-" in a log's name cannot become options.
QStringList ConverterArguments(const QString& snapshot_path);

// The "S" button: saves the client area as a BMP named after the loaded log
// into `image_path`, then starts the converter without waiting for it.
void TakeSnapshot(SnapshotView& view, const QString& image_path, const LoadedFiles& files,
                  const CommandSeams& seams);

}  // namespace zarvo
