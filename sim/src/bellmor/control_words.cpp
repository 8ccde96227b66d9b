/*
 * Decodes the three packed control words into a per-channel, per-pair and pacer view. It only
 * shifts and masks, so any word value decodes to something and nothing is rejected.
 */
#include "sim/bellmor/control_words.h"

namespace sim::bellmor {
namespace {

constexpr double kLowFactors[4] = {1.0, 2.0, 5.0, 10.0};
constexpr double kHighFactors[4] = {1.0, 10.0, 100.0, 0.5};
constexpr unsigned kFilterPathBit = 22;
constexpr unsigned kClockSourceBit = 8;
constexpr uint32_t kBandPassMask = 1u << 20;
constexpr unsigned kFilterTypeBit = 12;
constexpr uint32_t kPacerOffMask = 1u << 10;
constexpr uint32_t kPacerPassMask = 1u << 11;

bool bit(uint32_t word, unsigned n) {
  return ((word >> n) & 1) != 0;
}

PacerView decodePacer(uint32_t word) {
  PacerView pacer;
  pacer.source = word & 0x3;
  if ((word & kPacerOffMask) != 0) {
    pacer.divider = 0;
  } else if ((word & kPacerPassMask) != 0) {
    pacer.divider = 1;
  } else {
    // The 7-bit field 0 to 127 means divide by 2 to 129. Dividing by 1 needs the pass bit, and a
    // divider of 0 stands for a stopped pacer.
    pacer.divider = ((word >> 2) & 0x7F) + 2;
  }
  return pacer;
}

}  // namespace

double gainFactor(unsigned code) {
  // The low two bits pick one factor and the next two the other: code 6 gives 5 * 10 = 50, code 13
  // gives 2 * 0.5 = 1.
  return kLowFactors[code & 3] * kHighFactors[(code >> 2) & 3];
}

AnalogView decodeControlWords(const ControlWords& words) {
  AnalogView view;
  for (unsigned n = 0; n < kChannels; ++n) {
    ChannelView& channel = view.channels[n];
    channel.filtered = bit(words.switches, kFilterPathBit + n);
    // This bit is inverted: a zero word reads as AC coupled on every channel.
    channel.acCoupled = !bit(words.switches, n);
    channel.gainCode = (words.gain >> (4 * n)) & 0xF;
    channel.gain = gainFactor(channel.gainCode);
  }
  for (unsigned p = 0; p < kPairs; ++p) {
    view.pairs[p].filterTypeBit = bit(words.filterPacer, kFilterTypeBit + p);
    view.pairs[p].clockSource = (words.switches >> (kClockSourceBit + 3 * p)) & 0x7;
  }
  view.bandPass = (words.switches & kBandPassMask) != 0;
  view.pacer = decodePacer(words.filterPacer);
  return view;
}

}  // namespace sim::bellmor
