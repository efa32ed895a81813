/*
 * Writes the telemetry report or the CSV export of the loaded frames beside the last log read, and
 * turns the outcome into the status line's text. Both commands give kNoInputFile when nothing was
 * loaded; otherwise ReportName or CsvName picks the name from the current file and every path of
 * the load, and Write puts the contents there.
 */
#include "commands/file_commands.h"

#include <QFile>

#include "decoder/csv_export.h"
#include "decoder/output_file.h"
#include "decoder/output_names.h"
#include "decoder/report.h"

namespace zarvo {
namespace {

QString Write(const OutputName& name, const std::string& contents) {
  const QString path = QFile::decodeName(name.path.c_str());
  // On failure the error's message alone becomes the status.
  if (const auto error = WriteWholeFile(name.path, contents)) {
    return QFile::decodeName(error->Message().c_str());
  }
  QString status = path + QStringLiteral(" has been written");
  if (name.renamed) status += QString::fromLatin1(kRenamedNote);
  return status;
}

}  // namespace

QString WriteTLMFile(const LoadedFiles& files, const FrameTable& table,
                     const std::array<std::string, kChannelCount>& shown_texts) {
  if (files.CurrentFile.isEmpty()) return kNoInputFile;
  return Write(ReportName(QFile::encodeName(files.CurrentFile).toStdString(), files.LoadPaths()),
               TlmReport(table, shown_texts));
}

QString WriteCSVFile(const LoadedFiles& files, const FrameTable& table,
                     const std::string& decimal_separator) {
  if (files.CurrentFile.isEmpty()) return kNoInputFile;
  return Write(CsvName(QFile::encodeName(files.CurrentFile).toStdString(), files.LoadPaths()),
               CsvExport(table, decimal_separator));
}

}  // namespace zarvo
