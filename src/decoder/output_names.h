#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zarvo {

// A name for a file the program writes. `renamed` is set when the plain name
// would have been a log of the load and another name was chosen instead, so
// that the status line can say so (kRenamedNote).
struct OutputName {
  std::string path;
  bool renamed = false;
};

// Added after a written file's name when it was renamed.
inline constexpr std::string_view kRenamedNote = " (renamed to keep the loaded logs)";

// No file the program writes ever replaces a log of the load: `load_files`
// are the logs of the load (the last of them `current_file`, after which
// files are named). Where the plain name is one of them, the first of the
// alternatives given below that is none of them is taken.

// The report beside the loaded log: the log's file name up to its first "."
// (a leading "." of a hidden file does not count), then ".tlm"; a name without
// a "." gets ".tlm" appended. "/logs/pass1.v2.kss" gives "/logs/pass1.tlm",
// "/logs/.pass1.kss" gives "/logs/.pass1.tlm". The folder is never cut, even
// when it holds a ".". Should that name be a log of the load (a log named
// X.tlm), the report becomes "X-report.tlm", then "X-report-2.tlm", ...
OutputName ReportName(std::string_view current_file, std::span<const std::string> load_files);

// The CSV file, named by the same rule with ".csv"; "X-export.csv" (then
// "X-export-2.csv", ...) when X.csv is a log of the load.
OutputName CsvName(std::string_view current_file, std::span<const std::string> load_files);

// The name offered for a saved chart: the log's name cut by the same rule,
// then "-chart.png".
std::string ChartImageName(std::string_view current_file);

// The window snapshot: `image_path` (a folder prefix, joined without a
// separator of its own) followed by the log's file name with every "kss"
// turned into "bmp", case-sensitive, in the file name only. Should that be a
// log of the load (no "kss" in its name and `image_path` its folder), ".bmp"
// is appended (then "-2.bmp", ...).
OutputName SnapshotName(std::string_view image_path, std::string_view current_file,
                        std::span<const std::string> load_files);

// The name the image converter's PNG is reported under: every "bmp" in the
// snapshot's file name turned into "png".
std::string ConvertedImageName(std::string_view snapshot_name);

// The PNG written beside the snapshot: its name with a final ".bmp" turned
// into ".png", or ".png" added; "-2.png", "-3.png", ... after the name
// without ".png" should that be a log of the load.
OutputName PngBesideSnapshot(std::string_view snapshot_name, std::string_view current_file,
                             std::span<const std::string> load_files);

}  // namespace zarvo
