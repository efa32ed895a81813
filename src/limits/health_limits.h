#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/channel_table.h"

namespace zarvo {

// How far out of its limits a channel is; each state is further out than the one before.
enum class LimitState : std::uint8_t { kNormal, kYellow, kRed };

// The limit a value crosses, named as the limits file names it.
enum class LimitKey : std::uint8_t {
  kNone,
  kRedLow,
  kYellowLow,
  kYellowHigh,
  kRedHigh,
  kRed,     // a word listed as red
  kYellow,  // a word listed as yellow
};

// "normal", "yellow", "red"
std::string_view LimitStateName(LimitState state);
// "red_low", "yellow_low", "yellow_high", "red_high", "red", "yellow"; "" for none.
std::string_view LimitKeyName(LimitKey key);

// One channel's limits: numbers for a channel the grid shows as a number,
// words for one it shows as a word ("OPEN", "ERR").
struct ChannelLimits {
  std::optional<double> red_low{};
  std::optional<double> yellow_low{};
  std::optional<double> yellow_high{};
  std::optional<double> red_high{};
  std::vector<std::string> red_words{};
  std::vector<std::string> yellow_words{};
  // How many frames in a row must be out of limits before the state shows,
  // so that one bad reading does not raise an alarm.
  int persistence = 1;

  bool Any() const {
    return red_low || yellow_low || yellow_high || red_high || !red_words.empty() ||
           !yellow_words.empty();
  }
  // The number of a numeric key; none for the word keys and a limit not set.
  std::optional<double> Limit(LimitKey key) const;

  bool operator==(const ChannelLimits&) const = default;
};

// The limits of every channel, by channel number. None is built in: the
// program does not know the operators' safe ranges.
struct HealthLimits {
  std::array<ChannelLimits, kChannelCount> channels{};

  bool Any() const;
};

}  // namespace zarvo
