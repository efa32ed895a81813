#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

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

// Where snapshots go and how they become PNGs, as conf.ini sets it.
struct SnapshotSettings {
  QString image_path = {};   // the folder prefix, joined to the file name as written
  bool make_folder = false;  // the default folder, made when it is not there
  // The converter; absent: nconvert, or the program's own PNG writer where
  // nconvert is not installed; "": the program's own PNG writer.
  std::optional<QString> converter = {};
};

inline const QString kConverterProgram = QStringLiteral("nconvert");
inline const QString kConverterMissingMessage = QStringLiteral("nconvert.exe not found");

// The converter's arguments: PNG out, the window background transparent, 256
// colours, quiet, the BMP deleted afterwards. The snapshot is one argument of
// its own, so blanks or a leading "-" in a log's name cannot become options.
QStringList ConverterArguments(const QString& snapshot_path);

// The "S" button: saves the client area as a BMP named after the loaded log
// into the image folder, then has it turned into a PNG: by nconvert (with
// ConverterArguments) or another converter (with the BMP and the PNG as its
// two arguments), started without waiting for it, or by the program's own
// writer, which leaves the BMP beside the PNG. The status line names the
// picture by its full path.
void TakeSnapshot(SnapshotView& view, const SnapshotSettings& settings, const LoadedFiles& files,
                  const CommandSeams& seams);

}  // namespace zarvo
