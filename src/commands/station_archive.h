#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "decoder/file_error.h"
#include "decoder/load_logs.h"

namespace zarvo {

// The station archive as the window keeps the logs it loads in it, while the
// user keeps "Keep frames in the archive" checked (live frames go through the
// window's Station).
// Opened when first written to; an archive that cannot be used is told with
// the reason and costs no load and no frame.
class StationArchive {
 public:
  // `path` empty: no archive at all (as in tests that do not ask for one).
  explicit StationArchive(std::string path) : path_(std::move(path)) {}

  void SetKeeping(bool keeping) { keeping_ = keeping; }
  const std::string& Path() const { return path_; }
  bool Keeping() const { return keeping_ && !path_.empty(); }

  // The archive to write into; null when frames are not kept, or when it
  // cannot be opened (Error() tells why, and each call tries again).
  Archive* ForWriting();
  const std::optional<FileError>& Error() const { return error_; }

 private:
  std::string path_;
  bool keeping_ = true;
  std::unique_ptr<Archive> archive_;
  std::optional<FileError> error_;
};

// Archives the logs of a load as they are read: hook its LoadProgress up
// with Watch, and each log read whole is committed in one transaction (a log
// that ends the load is archived not at all). Note() is what the status line
// adds: "" when every log went in, else why not. The logs are this station's,
// or those of the station `station` names (a callsign as ReadStationCallsign
// gives it).
class LoadArchiving {
 public:
  explicit LoadArchiving(StationArchive* archive, std::string station = {})
      : archive_(archive), station_(std::move(station)) {}

  // `progress` with the archive's steps added to the front end's own.
  LoadProgress Watch(LoadProgress progress);
  std::string Note() const;

 private:
  StationArchive* archive_;
  std::string station_;
  std::string source_;
  std::unique_ptr<ArchiveBatch> batch_;
  std::optional<FileError> error_;
};

}  // namespace zarvo
