/*
 * Models a Bellmor card by joining its PCI configuration space, an I2C board behind one control
 * byte, and the three control words in the local-bus window. Register and configuration accesses
 * share that control byte, whose reset clears the words. The frequency and analog views are
 * computed on demand from the stored words, the pot settings and the board's tolerances, so
 * nothing derived has to be kept in step. Saving gathers the same pieces into a CardState, and
 * loading puts them back.
 */
#include "sim/bellmor/bellmor_card.h"

#include <cstring>
#include <random>

#include "card_state.h"
#include "sim/bellmor/factory_calibration.h"
#include "sim/card_kinds.h"

namespace sim::bellmor {
namespace {

// Explicit tolerances win over a seed, and a seed over chance. Only the last case gives a
// different board each time; its 64-bit seed is put together from two draws, the first forming the
// upper half.
BoardTolerances chooseTolerances(const BoardOptions& options) {
  if (options.tolerances) return *options.tolerances;
  if (options.seed) return drawTolerances(*options.seed);
  std::random_device entropy;
  return drawTolerances((uint64_t(entropy()) << 32) | entropy());
}

// The factory calibration is computed from this board's own tolerances, so the two belong
// together. It covers the start of the EEPROM, and bytes past its end keep the erased value.
std::array<uint8_t, CalibrationEeprom::kSize> newEeprom(const BoardOptions& options,
                                                        const BoardTolerances& tolerances) {
  std::array<uint8_t, CalibrationEeprom::kSize> bytes;
  bytes.fill(BELLMOR_CALIBRATION_ERASED_BYTE);
  if (!options.erasedEeprom) {
    const auto calibration = factoryCalibration(tolerances);
    std::copy(calibration.begin(), calibration.end(), bytes.begin());
  }
  return bytes;
}

PotState potState(const DigitalPot& pot) {
  PotState state;
  for (unsigned n = 0; n < pot.wiperCount(); ++n) state.wipers[n] = pot.wiper(n);
  state.output1 = pot.output1();
  state.output2 = pot.output2();
  return state;
}

// Writes back what potState() read. Only wipers the pot really has are set, so a spare entry in
// the state is ignored for a pot with a single wiper.
void restorePot(DigitalPot& pot, const PotState& state) {
  for (unsigned n = 0; n < pot.wiperCount(); ++n) pot.set(n, state.wipers[n]);
  pot.setOutputs(state.output1, state.output2);
}

// Window 3 sits on the local bus: while its reset is held the words read 0 and writes are lost.
class LocalBusRegion : public Region {
 public:
  // Keeps references to the card's control byte and programmed flag, so the region must not be
  // used after the card is gone.
  LocalBusRegion(uint8_t* memory, uint32_t length, const ControlByte& control, bool& written)
      : words_(memory, length), control_(control), written_(written) {}
  uint32_t read(uint32_t offset, unsigned width) override {
    return control_.resetAsserted() ? 0 : words_.read(offset, width);
  }
  void write(uint32_t offset, unsigned width, uint32_t value) override {
    if (control_.resetAsserted()) return;
    words_.write(offset, width, value);
    // Set by every accepted write, even one that stores zero: the flag tells a card programmed
    // with zeros from one untouched since reset.
    written_ = true;
  }

 private:
  MemoryRegion words_;
  const ControlByte& control_;
  bool& written_;
};

// A restored board takes its tolerances and EEPROM from its state at once: none are drawn and no
// factory calibration is computed for it.
BoardOptions optionsFor(CardOrigin origin) {
  BoardOptions options;
  if (origin == CardOrigin::Restored) {
    options.tolerances = BoardTolerances{};
    options.erasedEeprom = true;
  }
  return options;
}

// Exists for its initialiser's side effect, which adds the factory to the kind registry during
// static initialisation; the value itself is not read.
[[maybe_unused]] const bool registered = [] {
  registerCardKind(kCardKind,
                   [](const PciLocation& location, CardOrigin origin) -> std::unique_ptr<Card> {
                     return std::make_unique<BellmorCard>(location, optionsFor(origin));
                   });
  return true;
}();

}  // namespace

BellmorCard::BellmorCard(const PciLocation& location, BoardOptions options)
    : Card(kVendorId, kDeviceId, location),
      tolerances_(chooseTolerances(options)),
      i2c_(std::move(options.eepromClock)) {
  // Must come first: it throws unless the card has no resources yet, and it adds the windows that
  // memory() and setRegion() refer to below.
  configurePci(*this);
  // Filled before the commit callback is attached further down, so making a card does not call
  // persist() through it.
  i2c_.eeprom().setContents(newEeprom(options, tolerances_));
  registers_ = std::make_shared<BridgeRegisters>(memory(kRegisterResource), i2c_.control());
  setRegion(kRegisterResource, registers_);
  setRegion(kControlResource,
            std::make_shared<LocalBusRegion>(memory(kControlResource), kControlLength,
                                             i2c_.control(), programmed_));
  // Clears the words directly in memory, since LocalBusRegion drops writes while the reset is
  // held.
  i2c_.control().onReset([this](bool) {
    storeControlWords({});
    programmed_ = false;
  });
  // A written calibration byte must survive the process.
  i2c_.eeprom().onCommitted([this] { persist(); });
}

BellmorCard::~BellmorCard() = default;

// The low byte of this dword comes live from the control byte, because the stored configuration
// copy of it is not kept current.
uint32_t BellmorCard::readConfig32(uint32_t offset) {
  const uint32_t value = Card::readConfig32(offset);
  if (offset != BridgeRegisters::kControlByte) return value;
  return (value & ~0xFFu) | i2c_.control().read();
}

// Splits a write to the control dword. Writing 0x12345678 stores 0x123456 in the upper three
// bytes, leaves the stored low byte as it was, and sends 0x78 to the control byte. The register
// window's copy is refreshed last, so that it picks up the new value.
void BellmorCard::writeConfig32(uint32_t offset, uint32_t value) {
  if (offset != BridgeRegisters::kControlByte) {
    Card::writeConfig32(offset, value);
    return;
  }
  // Bytes 0x79..0x7B are plain configuration bytes; byte 0x78 is the control byte.
  Card::writeConfig32(offset, (value & ~0xFFu) | (Card::readConfig32(offset) & 0xFF));
  i2c_.control().write(static_cast<uint8_t>(value));
  registers_->refreshControlByte();
}

CardState BellmorCard::currentState() const {
  CardState state;
  state.tolerances = tolerances_;
  state.eeprom = i2c_.eeprom().contents();
  for (unsigned k = 0; k < kClocks; ++k) {
    state.ad5242[k] = potState(i2c_.ad5242(k));
    state.ad5241[k] = potState(i2c_.ad5241(k));
  }
  state.switchControl = i2c_.busSwitch().control();
  state.words = storedControlWords();
  state.programmed = programmed_;
  return state;
}

std::string BellmorCard::saveState() const {
  return formatCardState(currentState());
}

// Reading the text costs less than writing it: the tolerances' 17-digit doubles make the first
// formatting of a process dear, which a session's end that changed nothing would pay only to see
// that nothing changed.
bool BellmorCard::holdsState(const std::string& text) const {
  const std::optional<CardState> held = parseCardState(text);
  return held && *held == currentState();
}

// The whole text is parsed before anything is changed, so a false return leaves the card as it
// was.
bool BellmorCard::loadState(const std::string& text) {
  const std::optional<CardState> state = parseCardState(text);
  if (!state) return false;
  tolerances_ = state->tolerances;
  i2c_.eeprom().setContents(state->eeprom);
  for (unsigned k = 0; k < kClocks; ++k) {
    restorePot(i2c_.ad5242(k), state->ad5242[k]);
    restorePot(i2c_.ad5241(k), state->ad5241[k]);
  }
  i2c_.busSwitch().setControl(state->switchControl);
  // Goes past LocalBusRegion, so the words are restored even under reset and the programmed flag
  // is not touched; the next line sets it from the state.
  storeControlWords(state->words);
  programmed_ = state->programmed;
  return true;
}

// What the board sees: zeros while the local bus is in reset. Saving uses storedControlWords()
// instead, which reads the memory whatever the reset line does.
ControlWords BellmorCard::controlWords() const {
  if (i2c_.control().resetAsserted()) return {};
  return storedControlWords();
}

AnalogView BellmorCard::analogView() const {
  return decodeControlWords(controlWords());
}

double BellmorCard::clockFrequency(unsigned clock) const {
  return sim::bellmor::clockFrequency(tolerances_.at(clock), i2c_.clockPots(clock));
}

double BellmorCard::pacerFrequency() const {
  std::array<double, kClocks> clocks;
  for (unsigned k = 0; k < kClocks; ++k) clocks[k] = clockFrequency(k);
  return sim::bellmor::pacerFrequency(analogView().pacer, clocks);
}

// The status is set before the interrupt is raised, both under the access lock, so a handler finds
// the cause already in the registers.
void BellmorCard::raiseLocalInterrupt(uint32_t statusBits) {
  const auto lock = lockAccess();
  registers_->setInterruptStatus(statusBits);
  raiseInterrupt();
}

// Copies in the host's byte order without asking for alignment. The offset is not checked and must
// leave four bytes inside the control window.
uint32_t BellmorCard::controlWord(uint32_t offset) const {
  uint32_t word = 0;
  std::memcpy(&word, memory(kControlResource) + offset, sizeof word);
  return word;
}

void BellmorCard::setControlWord(uint32_t offset, uint32_t word) {
  std::memcpy(memory(kControlResource) + offset, &word, sizeof word);
}

ControlWords BellmorCard::storedControlWords() const {
  return {controlWord(kGainWordOffset), controlWord(kSwitchWordOffset),
          controlWord(kFilterPacerWordOffset)};
}

void BellmorCard::storeControlWords(const ControlWords& words) {
  setControlWord(kGainWordOffset, words.gain);
  setControlWord(kSwitchWordOffset, words.switches);
  setControlWord(kFilterPacerWordOffset, words.filterPacer);
}

}  // namespace sim::bellmor
