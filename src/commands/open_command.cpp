#include "commands/open_command.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>

#include "decoder/kiss_reader.h"

namespace zarvo {
namespace {

QString NotKeptNote(long long not_kept) {
  return QStringLiteral(" (%1 telemetry frame%2 beyond %3 not kept)")
      .arg(not_kept)
      .arg(not_kept == 1 ? QString() : QStringLiteral("s"))
      .arg(FrameTable::kCapacity);
}

// Frames long enough for telemetry whose payload is no hex text: values the
// grid would show as if they were ZARVO's.
QString NotHexNote(const QString& path, int not_hex, int frames) {
  return QStringLiteral(
             "%1: %2 of %3 telemetry frames hold no hex payload, so their values mean "
             "nothing (a log of another satellite?)")
      .arg(path)
      .arg(not_hex)
      .arg(frames);
}

}  // namespace

bool SelectionFitsBuffer(const QStringList& paths) {
  if (paths.size() == 1) return paths.front().size() + 1 <= kSelectionBufferChars;
  qsizetype needed = QFileInfo(paths.front()).absolutePath().size() + 2;
  for (const QString& path : paths) needed += QFileInfo(path).fileName().size() + 1;
  return needed <= kSelectionBufferChars;
}

void SortLogFiles(QStringList& paths) {
  std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
}

void MenuFileOpen(LoadView& view, FrameTable& table, LoadedFiles& files,
                  const CommandSeams& seams) {
  // A second load inside the first would reset the table and the file list
  // the first one is still reading.
  if (files.loading) return;
  files.loading = true;
  const auto done = qScopeGuard([&files] { files.loading = false; });

  view.PrepareNewLoad();
  table.Reset();

  if (std::optional<QStringList> chosen = seams.choose_log_files(view.DialogParent())) {
    if (chosen->isEmpty()) return;
    if (!SelectionFitsBuffer(*chosen)) {
      seams.show_message(view.DialogParent(), MessageRequest{.text = kTooManyFilesMessage, .title = {}});
      return;
    }
    files.List3 = *chosen;
    SortLogFiles(files.List3);
  }

  QString not_hex_note;  // about the first file that holds such frames
  for (const QString& path : files.List3) {
    files.CurrentFile = path;
    view.ShowStatus(path);
    seams.process_pending_events();
    view.SetBusy(true);
    const int frames_before = table.FrameCount();
    const int not_hex_before = table.NotHexCount();
    const auto error = ReadKissFile(QFile::encodeName(path).toStdString(), table);
    view.SetBusy(false);
    if (error) {
      view.ShowStatus(QStringLiteral("Could not read %1: %2")
                          .arg(path, QString::fromStdString(error->reason)));
      return;
    }
    if (not_hex_note.isEmpty() && table.NotHexCount() > not_hex_before) {
      not_hex_note = NotHexNote(path, table.NotHexCount() - not_hex_before,
                                table.FrameCount() - frames_before);
    }
    view.FileLoaded();
  }
  const QString not_kept_note =
      table.NotKeptCount() > 0 ? NotKeptNote(table.NotKeptCount()) : QString();
  if (!not_hex_note.isEmpty()) {
    view.ShowStatus(not_hex_note + not_kept_note);
  } else if (!not_kept_note.isEmpty()) {
    view.ShowStatus(files.CurrentFile + not_kept_note);
  }
}

}  // namespace zarvo
