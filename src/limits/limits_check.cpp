/*
 * CheckLogs reads the given logs in SortedLogFiles order and hands every telemetry frame to a
 * CheckPrinter through an observer. The printer passes each payload to a LimitTracker. For each
 * limited channel that is not in the normal state, it counts a red or yellow line in the
 * CheckResult and appends that line, through AppendCheckLine, to a buffered output. The printer
 * builds the texts for values and crossed limits once, in its constructor, for each channel and
 * byte value, so printing a line only indexes arrays. Reading stops after the first log whose read
 * reports an error, and the result keeps one LogRead per log read.
 */
#include "limits/limits_check.h"

#include <array>
#include <charconv>

#include "decoder/buffered_output.h"
#include "decoder/display_format.h"
#include "decoder/frame_table.h"
#include "decoder/line_fields.h"
#include "decoder/log_order.h"
#include "decoder/payload.h"
#include "limits/limit_check.h"
#include "limits/limit_texts.h"

namespace zarvo {
namespace {

// Prints the check lines of each frame the load path tells of. Lines are
// rare next to frames, but a limit set tight can put one on every frame, so
// the texts of each limited channel are made once per byte value.
class CheckPrinter {
 public:
  CheckPrinter(const HealthLimits& limits, CheckFormat format, std::ostream& out)
      : tracker_(limits), format_(format), lines_(out) {
    // texts_ has one entry per limited channel, in the order of LimitedChannels, so Print can pair
    // texts_[i] with LimitedChannels()[i].
    texts_.resize(tracker_.LimitedChannels().size());
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      const int channel = tracker_.LimitedChannels()[i];
      const ChannelLimits& channel_limits = limits.channels[channel];
      ChannelTexts& texts = texts_[i];
      texts.numbers = ShowsNumber(kChannels[channel].display);
      // All 256 byte values get a value text, so any payload byte indexes texts.value directly.
      for (int byte = 0; byte < 256; ++byte) {
        const double value = ValueOf(channel, byte);
        texts.value[byte] = FormatChannelValue(channel, value);
        // A number limit's text is the same for every byte; a word's is the word shown.
        if (texts.numbers && byte > 0) continue;
        // One text for each LimitKey from 0 through kYellow, filling the row of this byte.
        for (int key = 0; key < kLimitKeyCount; ++key) {
          texts.limit[byte][key] =
              CrossedLimitText(channel_limits, channel, static_cast<LimitKey>(key), value);
        }
      }
    }
  }

  void Print(const TelemetryOutcome& frame, CheckResult& result) {
    // The count goes up before any line is written, so the first frame is numbered 1.
    ++result.frames;
    // Every frame goes through the tracker, whether or not it yields a line, so the tracker's
    // state follows the frames in order.
    const FrameChecks& checks = tracker_.PushPayload(frame.payload_text);
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      const int channel = tracker_.LimitedChannels()[i];
      const LimitCheck check = checks[channel];
      if (check.state == LimitState::kNormal) continue;
      // A red state adds to red_lines; any other state that is not normal adds to yellow_lines.
      ++(check.state == LimitState::kRed ? result.red_lines : result.yellow_lines);
      const int payload_byte = kChannels[channel].payload_byte;
      // A channel with payload_byte 0 has no byte and uses the byte 0 texts, as ValueOf gives it
      // 0.0. Otherwise payload_byte counts from 1, so a payload_byte of 3 reads the byte at index
      // 2.
      const int byte = payload_byte == 0 ? 0 : PayloadByte(frame.payload_text, payload_byte - 1);
      const ChannelTexts& texts = texts_[i];
      // A number channel keeps its limit texts under byte 0 only. A word channel's texts are
      // looked up by the byte, because they name the word shown.
      const auto& limit = texts.limit[texts.numbers ? 0 : byte][static_cast<int>(check.crossed)];
      AppendCheckLine(format_,
                      {.frame_number = result.frames,
                       .stamp = frame.stamp,
                       .channel = channel,
                       .value = texts.value[byte],
                       .state = check.state,
                       .limit = limit},
                      lines_.Text());
    }
    lines_.FlushIfFull();
  }

 private:
  // The number of LimitKey values from 0 up to kYellow; it sizes each row of limit texts.
  static constexpr int kLimitKeyCount = static_cast<int>(LimitKey::kYellow) + 1;

  struct ChannelTexts {
    bool numbers = true;
    std::array<std::string, 256> value;  // by byte
    // By byte and LimitKey; a number channel's are all under byte 0.
    std::array<std::array<std::string, kLimitKeyCount>, 256> limit;
  };

  static double ValueOf(int channel, int byte) {
    const Channel& entry = kChannels[channel];
    return entry.payload_byte == 0 ? 0.0 : Convert(entry.conversion, byte);
  }

  LimitTracker tracker_;
  CheckFormat format_;
  std::vector<ChannelTexts> texts_;  // in the order of LimitedChannels
  BufferedOutput lines_;
};

}  // namespace

void AppendCheckLine(CheckFormat format, const CheckLine& line, std::string& out) {
  // 24 characters hold any long long in decimal (at most 19 digits and a sign), so to_chars cannot
  // run out of room.
  char number[24];
  const std::string_view frame_number(
      number, std::to_chars(number, number + sizeof number, line.frame_number).ptr);
  const std::string_view channel = kChannels[line.channel].name;
  const std::string_view state = LimitStateName(line.state);
  if (format == CheckFormat::kTsv) {
    out.append(frame_number).push_back('\t');
    AppendTsvField(line.stamp, out);
    out.push_back('\t');
    out.append(channel).append("\t").append(line.value).append("\t");
    out.append(state).append("\t").append(line.limit).push_back('\n');
    return;
  }
  out.append("{\"frame\":").append(frame_number).append(",\"stamp\":");
  AppendJsonString(line.stamp, out);
  out.append(",\"channel\":");
  AppendJsonString(channel, out);
  out.append(",\"value\":");
  // A number channel's value text is already a number, so JSON gets it bare; a word is written as
  // a JSON string.
  if (ShowsNumber(kChannels[line.channel].display)) {
    out.append(line.value);
  } else {
    AppendJsonString(line.value, out);
  }
  out.append(",\"state\":\"").append(state).append("\",\"limit\":");
  AppendJsonString(line.limit, out);
  out.append("}\n");
}

// CheckLogs stops at the first read with an error, so only the last read can carry one.
bool CheckResult::LogUnread() const { return !reads.empty() && reads.back().error.has_value(); }

CheckExit CheckResult::Exit() const {
  // An unread log takes precedence over any lines out of limits.
  if (LogUnread()) return kCheckLogUnread;
  return yellow_lines + red_lines > 0 ? kCheckOutOfLimits : kCheckInLimits;
}

CheckResult CheckLogs(const HealthLimits& limits, std::span<const std::string> paths,
                      CheckFormat format, std::ostream& out) {
  CheckResult result;
  CheckPrinter printer(limits, format, out);
  FrameTable table;
  LogLoader loader(table);
  loader.StartLoad();
  // The observer holds the printer and result by reference; it is only used during the reads
  // below.
  const TelemetryObserver observer = [&](const TelemetryOutcome& frame) {
    printer.Print(frame, result);
  };
  for (const std::string& path :
       SortedLogFiles(std::vector<std::string>(paths.begin(), paths.end()))) {
    result.reads.push_back(loader.ReadKissFile(path, observer));
    // No later log is read after one fails.
    if (result.reads.back().error) break;
  }
  return result;
}

}  // namespace zarvo
