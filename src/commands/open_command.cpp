#include "commands/open_command.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>

#include "decoder/log_order.h"

namespace zarvo {
namespace {

QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

}  // namespace

std::vector<std::string> LoadedFiles::LoadPaths() const {
  std::vector<std::string> paths;
  for (const QString& path : List3) paths.push_back(QFile::encodeName(path).toStdString());
  paths.push_back(QFile::encodeName(CurrentFile).toStdString());
  return paths;
}

bool SelectionFitsBuffer(const QStringList& paths) {
  if (paths.size() == 1) return paths.front().size() + 1 <= kSelectionBufferChars;
  qsizetype needed = QFileInfo(paths.front()).absolutePath().size() + 2;
  for (const QString& path : paths) needed += QFileInfo(path).fileName().size() + 1;
  return needed <= kSelectionBufferChars;
}

void SortLogFiles(QStringList& paths) {
  std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
    return LogNameLess(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString());
  });
}

void MenuFileOpen(LoadView& view, LogLoader& loader, LoadedFiles& files,
                  const CommandSeams& seams) {
  // A second load inside the first would reset the table and the file list
  // the first one is still reading.
  if (files.loading) return;
  files.loading = true;
  const auto done = qScopeGuard([&files] { files.loading = false; });

  view.PrepareNewLoad();
  loader.StartLoad();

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

  std::string file_notice;  // about the first file that needs one
  long long not_kept = 0;
  for (const QString& path : files.List3) {
    files.CurrentFile = path;
    view.ShowStatus(path);
    seams.process_pending_events();
    view.SetBusy(true);
    const LogRead read = loader.ReadKissFile(QFile::encodeName(path).toStdString());
    view.SetBusy(false);
    if (read.error) {
      view.ShowStatus(FromLocal(read.error->Message()));
      return;
    }
    if (file_notice.empty()) file_notice = FileNotice(read);
    not_kept += read.not_kept;
    view.FileLoaded();
  }
  const std::string note = NotKeptNote(not_kept);
  if (!file_notice.empty()) {
    view.ShowStatus(FromLocal(file_notice + note));
  } else if (!note.empty()) {
    view.ShowStatus(files.CurrentFile + FromLocal(note));
  }
}

}  // namespace zarvo
