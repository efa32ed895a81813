#include "commands/snapshot_command.h"

#include <QBuffer>
#include <QFile>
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

// The BMP file's bytes, or an empty array when the image cannot be encoded.
QByteArray EncodeBmp(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "BMP");
  if (!writer.write(image)) return {};
  return bytes;
}

// Saves the picture; returns the status line's text and whether it was saved.
std::pair<QString, bool> SavePicture(const QImage& picture, const OutputName& name) {
  const QString path = QFile::decodeName(name.path.c_str());
  const QByteArray bmp = EncodeBmp(picture);
  std::optional<FileError> error;
  if (bmp.isEmpty()) {
    error = FileError{name.path, "saved", "the picture is empty"};
  } else {
    error = SaveWholeFile(name.path, std::string_view(bmp.constData(), bmp.size()));
  }
  if (error) return {QFile::decodeName(error->Message().c_str()), false};
  QString status = path + QStringLiteral(" saved");
  if (name.renamed) status += QString::fromLatin1(kRenamedNote);
  return {status, true};
}

}  // namespace

QStringList ConverterArguments(const QString& snapshot_path) {
  return {QStringLiteral("-out"),    QStringLiteral("png"), QStringLiteral("-transpcolor"),
          QStringLiteral("240"),     QStringLiteral("240"), QStringLiteral("240"),
          QStringLiteral("-colors"), QStringLiteral("256"), QStringLiteral("-quiet"),
          QStringLiteral("-D"),      snapshot_path};
}

void TakeSnapshot(SnapshotView& view, const QString& image_path, const LoadedFiles& files,
                  const CommandSeams& seams) {
  if (files.CurrentFile.isEmpty()) {
    view.ShowStatus(kNoInputFile);
    return;
  }
  const OutputName name =
      SnapshotName(QFile::encodeName(image_path).toStdString(),
                   QFile::encodeName(files.CurrentFile).toStdString(), files.LoadPaths());
  bool saved = false;
  {
    const HiddenControls hidden(view);
    seams.process_pending_events();
    const QImage picture = view.GrabClientArea();
    const auto [status, ok] = SavePicture(picture, name);
    view.ShowStatus(status);
    saved = ok;
  }
  if (!saved) return;

  const QString path = QFile::decodeName(name.path.c_str());
  if (seams.start_detached(kConverterProgram, ConverterArguments(path))) {
    view.ShowStatus(QFile::decodeName(ConvertedImageName(name.path).c_str()) +
                    QStringLiteral(" converted and saved") +
                    (name.renamed ? QString::fromLatin1(kRenamedNote) : QString()));
  } else {
    seams.show_message(MessageRequest{.text = kConverterMissingMessage,
                                      .title = QStringLiteral("Error"),
                                      .icon = MessageIcon::kInformation});
  }
}

}  // namespace zarvo
