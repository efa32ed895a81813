#include "commands/snapshot_command.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include "decoder/output_file.h"
#include "decoder/output_names.h"

namespace zarvo {
namespace {

// Shows the hidden controls again however the snapshot ends.
class HiddenControls {
 public:
  explicit HiddenControls(SnapshotView& view) : view_(view) {
    view_.SetSnapshotControlsVisible(false);
  }
  ~HiddenControls() { view_.SetSnapshotControlsVisible(true); }
  HiddenControls(const HiddenControls&) = delete;
  HiddenControls& operator=(const HiddenControls&) = delete;

 private:
  SnapshotView& view_;
};

QString FromLocal(const std::string& path) { return QFile::decodeName(path.c_str()); }

// A written file as the status line names it: wherever the program was started from.
QString FullPath(const std::string& path) { return QFileInfo(FromLocal(path)).absoluteFilePath(); }

QString RenamedNote(bool renamed) {
  return renamed ? QString::fromLatin1(kRenamedNote) : QString();
}

// The file's bytes in `format`, or an empty array when the image cannot be encoded.
QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) return {};
  return bytes;
}

// Saves the picture; returns the status line's text and whether it was saved.
std::pair<QString, bool> SavePicture(const QImage& picture, const OutputName& name,
                                     const char* format) {
  const QByteArray bytes = Encode(picture, format);
  std::optional<FileError> error;
  if (bytes.isEmpty()) {
    error = FileError{name.path, "saved", "the picture is empty"};
  } else {
    error = SaveWholeFile(name.path, std::string_view(bytes.constData(), bytes.size()));
  }
  if (error) return {FromLocal(error->Message()), false};
  return {FullPath(name.path) + QStringLiteral(" saved") + RenamedNote(name.renamed), true};
}

bool IsNconvert(const QString& program) {
  return QFileInfo(program).fileName() == kConverterProgram;
}

// Turns the saved BMP into a PNG as the settings say; returns the status
// line's text, empty when the BMP's own note stands.
QString Convert(const QImage& picture, const OutputName& bmp, const SnapshotSettings& settings,
                const LoadedFiles& files, const CommandSeams& seams) {
  const OutputName png = PngBesideSnapshot(
      bmp.path, QFile::encodeName(files.CurrentFile).toStdString(), files.LoadPaths());
  const QString bmp_path = FromLocal(bmp.path);
  if (!settings.converter) {
    if (seams.start_detached(kConverterProgram, ConverterArguments(bmp_path))) {
      return FullPath(ConvertedImageName(bmp.path)) + QStringLiteral(" converted and saved") +
             RenamedNote(bmp.renamed);
    }
    // nconvert is not in Debian: most users have none, and need not be told with a box.
    const auto [status, saved] = SavePicture(picture, png, "PNG");
    return saved ? status + QStringLiteral(" by the program itself (nconvert is not installed)")
                 : status;
  }
  if (settings.converter->isEmpty()) return SavePicture(picture, png, "PNG").first;

  const QString& program = *settings.converter;
  const bool nconvert = IsNconvert(program);
  const QStringList arguments =
      nconvert ? ConverterArguments(bmp_path) : QStringList{bmp_path, FromLocal(png.path)};
  if (seams.start_detached(program, arguments)) {
    return FullPath(nconvert ? ConvertedImageName(bmp.path) : png.path) +
           QStringLiteral(" converted and saved") + RenamedNote(bmp.renamed || png.renamed);
  }
  seams.show_message(MessageRequest{
      .text = nconvert ? kConverterMissingMessage : program + QStringLiteral(" not found"),
      .title = QStringLiteral("Error"),
      .icon = MessageIcon::kInformation});
  return {};
}

}  // namespace

QStringList ConverterArguments(const QString& snapshot_path) {
  return {QStringLiteral("-out"),    QStringLiteral("png"), QStringLiteral("-transpcolor"),
          QStringLiteral("240"),     QStringLiteral("240"), QStringLiteral("240"),
          QStringLiteral("-colors"), QStringLiteral("256"), QStringLiteral("-quiet"),
          QStringLiteral("-D"),      snapshot_path};
}

void TakeSnapshot(SnapshotView& view, const SnapshotSettings& settings, const LoadedFiles& files,
                  const CommandSeams& seams) {
  if (files.CurrentFile.isEmpty()) {
    view.ShowStatus(kNoInputFile);
    return;
  }
  const OutputName name =
      SnapshotName(QFile::encodeName(settings.image_path).toStdString(),
                   QFile::encodeName(files.CurrentFile).toStdString(), files.LoadPaths());
  // A failure shows as the BMP's own "could not be saved".
  if (settings.make_folder) QDir().mkpath(QFileInfo(FromLocal(name.path)).absolutePath());
  QImage picture;
  bool saved = false;
  {
    const HiddenControls hidden(view);
    seams.process_pending_events();
    picture = view.GrabClientArea();
    const auto [status, ok] = SavePicture(picture, name, "BMP");
    view.ShowStatus(status);
    saved = ok;
  }
  if (!saved) return;
  if (const QString status = Convert(picture, name, settings, files, seams); !status.isEmpty()) {
    view.ShowStatus(status);
  }
}

}  // namespace zarvo
