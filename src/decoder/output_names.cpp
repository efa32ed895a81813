#include "decoder/output_names.h"

#include <algorithm>
#include <filesystem>
#include <functional>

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

// Whether two paths name one file: by their text, or by the file system when
// both exist (links, or a relative and an absolute path). Case is ignored
// because on a case-insensitive file system X.TLM and X.tlm are one file;
// wrongly taking them as one only costs a longer name.
bool SamePath(std::string_view a, std::string_view b) {
  const std::filesystem::path path_a(a);
  const std::filesystem::path path_b(b);
  if (EqualsIgnoringAsciiCase(path_a.lexically_normal().string(),
                              path_b.lexically_normal().string())) {
    return true;
  }
  std::error_code unknown;  // a path that does not exist is no file of the load
  return std::filesystem::equivalent(path_a, path_b, unknown);
}

// The path up to the first "." of its file name, skipping the first
// character so that a hidden file's own dot does not leave an empty name.
std::string_view WithoutExtensions(std::string_view path) {
  const std::size_t name_start = FileNameStart(path);
  if (name_start == path.size()) return path;
  const std::size_t dot = path.find('.', name_start + 1);
  return dot == std::string_view::npos ? path : path.substr(0, dot);
}

// `plain`, or the first alternative(1), alternative(2), ... that is no file
// of the load.
OutputName AvoidingTheLoad(std::string plain,
                           const std::function<std::string(int attempt)>& alternative,
                           std::string_view current_file, std::span<const std::string> load_files) {
  const auto is_loaded = [&](const std::string& path) {
    return SamePath(path, current_file) ||
           std::ranges::any_of(load_files,
                               [&](const std::string& log) { return SamePath(path, log); });
  };
  if (!is_loaded(plain)) return {std::move(plain), false};
  for (int attempt = 1;; ++attempt) {
    std::string path = alternative(attempt);
    if (!is_loaded(path)) return {std::move(path), true};
  }
}

// "-2", "-3", ... from the second alternative on.
std::string Counter(int attempt) { return attempt == 1 ? "" : "-" + std::to_string(attempt); }

OutputName BesideLog(std::string_view current_file, std::span<const std::string> load_files,
                     std::string_view extension, std::string_view suffix_if_log) {
  const std::string stem(WithoutExtensions(current_file));
  const std::string ext(extension);
  return AvoidingTheLoad(
      stem + ext,
      [&](int attempt) { return stem + std::string(suffix_if_log) + Counter(attempt) + ext; },
      current_file, load_files);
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

OutputName ReportName(std::string_view current_file, std::span<const std::string> load_files) {
  return BesideLog(current_file, load_files, ".tlm", "-report");
}

OutputName CsvName(std::string_view current_file, std::span<const std::string> load_files) {
  return BesideLog(current_file, load_files, ".csv", "-export");
}

OutputName SnapshotName(std::string_view image_path, std::string_view current_file,
                        std::span<const std::string> load_files) {
  const std::string_view file_name = current_file.substr(FileNameStart(current_file));
  const std::string path =
      std::string(image_path) + ReplaceAll(std::string(file_name), "kss", "bmp");
  return AvoidingTheLoad(
      path, [&](int attempt) { return path + Counter(attempt) + ".bmp"; }, current_file,
      load_files);
}

std::string ConvertedImageName(std::string_view snapshot_name) {
  const std::size_t name_start = FileNameStart(snapshot_name);
  return std::string(snapshot_name.substr(0, name_start)) +
         ReplaceAll(std::string(snapshot_name.substr(name_start)), "bmp", "png");
}

OutputName PngBesideSnapshot(std::string_view snapshot_name, std::string_view current_file,
                             std::span<const std::string> load_files) {
  const std::string stem(snapshot_name.ends_with(".bmp")
                             ? snapshot_name.substr(0, snapshot_name.size() - 4)
                             : snapshot_name);
  return AvoidingTheLoad(
      stem + ".png", [&](int attempt) { return stem + "-" + std::to_string(attempt + 1) + ".png"; },
      current_file, load_files);
}

}  // namespace zarvo
