#include "decoder/kiss_reader.h"

namespace zarvo {
namespace {

class FrameTableSink {
 public:
  explicit FrameTableSink(FrameTable& table) : table_(table) {}
  void OnStamp(std::string_view) {}
  void OnTelemetry(std::string_view payload_text, std::string_view stamp) {
    table_.StoreFrame(payload_text, stamp);
  }

 private:
  FrameTable& table_;
};

}  // namespace

std::optional<ReadError> ReadKissFile(const std::string& path, FrameTable& table) {
  FrameTableSink sink(table);
  KissLogReader reader(sink, table.StampText());
  auto error = ReadFileInBlocks(path, [&reader](std::string_view block) { reader.Feed(block); });
  if (!error && reader.Finish()) table.CountCutShortLog();
  table.SetStampText(reader.StampText());
  return error;
}

}  // namespace zarvo
