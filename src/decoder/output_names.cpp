#include "decoder/output_names.h"

#include <filesystem>

#include "decoder/ascii_case.h"

namespace zarvo {
namespace {

#ifdef _WIN32
constexpr std::string_view kFolderSeparators = "/\\";
#else
constexpr std::string_view kFolderSeparators = "/";
#endif

// Where the file-name part of a path begins.
std::size_t FileNameStart(std::string_view path) {
  const std::size_t last_separator = path.find_last_of(kFolderSeparators);
  return last_separator == std::string_view::npos ? 0 : last_separator + 1;
}

// Whether two paths name one file as far as their text tells. Case is
// ignored because on a case-insensitive file system X.TLM and X.tlm are one
// file; wrongly taking them as one only costs a longer name.
bool SamePath(std::string_view a, std::string_view b) {
  const std::string normal_a = std::filesystem::path(a).lexically_normal().string();
  const std::string normal_b = std::filesystem::path(b).lexically_normal().string();
  return EqualsIgnoringAsciiCase(normal_a, normal_b);
}

// The path up to the first "." of its file name, skipping the first
// character so that a hidden file's own dot does not leave an empty name.
std::string_view WithoutExtensions(std::string_view path) {
  const std::size_t name_start = FileNameStart(path);
  if (name_start == path.size()) return path;
  const std::size_t dot = path.find('.', name_start + 1);
  return dot == std::string_view::npos ? path : path.substr(0, dot);
}

OutputName BesideLog(std::string_view current_file, std::string_view extension,
                     std::string_view suffix_if_log) {
  const std::string_view stem = WithoutExtensions(current_file);
  std::string path = std::string(stem) + std::string(extension);
  if (!SamePath(path, current_file)) return {std::move(path), false};
  return {std::string(stem) + std::string(suffix_if_log) + std::string(extension), true};
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::string ChartImageName(std::string_view current_file) {
  return std::string(WithoutExtensions(current_file)) + "-chart.png";
}

OutputName ReportName(std::string_view current_file) {
  return BesideLog(current_file, ".tlm", "-report");
}

OutputName CsvName(std::string_view current_file) {
  return BesideLog(current_file, ".csv", "-export");
}

OutputName SnapshotName(std::string_view image_path, std::string_view current_file) {
  const std::string_view file_name = current_file.substr(FileNameStart(current_file));
  std::string path = std::string(image_path) + ReplaceAll(std::string(file_name), "kss", "bmp");
  if (!SamePath(path, current_file)) return {std::move(path), false};
  return {path + ".bmp", true};
}

std::string ConvertedImageName(std::string_view snapshot_name) {
  const std::size_t name_start = FileNameStart(snapshot_name);
  return std::string(snapshot_name.substr(0, name_start)) +
         ReplaceAll(std::string(snapshot_name.substr(name_start)), "bmp", "png");
}

}  // namespace zarvo
