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

// The table's counts before a file is read, to tell what that file added.
struct TableCounts {
  int frames;
  int not_hex;
  int cut_short;

  explicit TableCounts(const FrameTable& table)
      : frames(table.FrameCount()),
        not_hex(table.NotHexCount()),
        cut_short(table.CutShortCount()) {}
};

// What the table's counts tell of the file just read, or nothing. Frames long
// enough for telemetry whose payload is no hex text would show in the grid as
// if they were ZARVO's values; a log cut short loses its last frame's end.
QString FileNote(const QString& path, const FrameTable& table, const TableCounts& before) {
  QStringList notes;
  if (const int not_hex = table.NotHexCount() - before.not_hex; not_hex > 0) {
    notes << QStringLiteral(
                 "%1 of %2 telemetry frames hold no hex payload, so their values mean nothing "
                 "(a log of another satellite?)")
                 .arg(not_hex)
                 .arg(table.FrameCount() - before.frames);
  }
  if (table.CutShortCount() > before.cut_short) {
    notes << QStringLiteral("the log ends inside a frame (cut short?)");
  }
  return notes.isEmpty() ? QString()
                         : path + QStringLiteral(": ") + notes.join(QStringLiteral("; "));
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
      seams.show_message(view.DialogParent(),
                         MessageRequest{.text = kTooManyFilesMessage, .title = {}});
      return;
    }
    files.List3 = *chosen;
    SortLogFiles(files.List3);
  }

  QString file_note;  // about the first file that needs one
  for (const QString& path : files.List3) {
    files.CurrentFile = path;
    view.ShowStatus(path);
    seams.process_pending_events();
    view.SetBusy(true);
    const TableCounts before(table);
    const auto error = ReadKissFile(QFile::encodeName(path).toStdString(), table);
    view.SetBusy(false);
    if (error) {
      view.ShowStatus(
          QStringLiteral("Could not read %1: %2").arg(path, QString::fromStdString(error->reason)));
      return;
    }
    if (file_note.isEmpty()) file_note = FileNote(path, table, before);
    view.FileLoaded();
  }
  const QString not_kept_note =
      table.NotKeptCount() > 0 ? NotKeptNote(table.NotKeptCount()) : QString();
  if (!file_note.isEmpty()) {
    view.ShowStatus(file_note + not_kept_note);
  } else if (!not_kept_note.isEmpty()) {
    view.ShowStatus(files.CurrentFile + not_kept_note);
  }
}

}  // namespace zarvo
