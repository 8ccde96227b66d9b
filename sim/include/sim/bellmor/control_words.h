// The three control words of the card's window 3 and what the analogue side makes of them: per
// channel filtered or bypassed, AC or DC coupled and the gain; per channel pair the filter-type
// bit and the clock source; the band-pass mode; the pacer's source and divider.
#pragma once

#include <array>
#include <cstdint>

namespace sim::bellmor {

inline constexpr uint32_t kGainWordOffset = 0x100;
inline constexpr uint32_t kSwitchWordOffset = 0x200;
inline constexpr uint32_t kFilterPacerWordOffset = 0x300;
inline constexpr unsigned kChannels = 8;
inline constexpr unsigned kPairs = 4;

struct ControlWords {
  uint32_t gain = 0;
  uint32_t switches = 0;
  uint32_t filterPacer = 0;
  bool operator==(const ControlWords&) const = default;
};

struct ChannelView {
  bool filtered = false;   // false: the filter path is bypassed
  bool acCoupled = false;  // false: DC coupled
  unsigned gainCode = 0;
  double gain = 1.0;
};

struct PairView {
  bool filterTypeBit = false;
  unsigned clockSource = 0;  // 0..3 internal clocks 1..4, 4..7 external clock inputs 1..4
};

struct PacerView {
  unsigned source = 0;   // internal clock 0..3
  unsigned divider = 0;  // 0: output disabled
};

struct AnalogView {
  std::array<ChannelView, kChannels> channels;
  std::array<PairView, kPairs> pairs;
  bool bandPass = false;
  PacerView pacer;
};

// Gain of a 4-bit code: bits 0-1 select x1, x2, x5, x10; bits 2-3 select x1, x10, x100, x0.5.
double gainFactor(unsigned code);
AnalogView decodeControlWords(const ControlWords& words);

}  // namespace sim::bellmor
