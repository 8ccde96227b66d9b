#include "board_functions.h"

#include <pybind11/stl.h>

#include <optional>
#include <string>

#include "apply.h"
#include "apply_record.h"
#include "bellmor_board_facts.h"
#include "bellmor_common.h"
#include "board_backend.h"
#include "calibration_bytes.h"
#include "clock_calibration.h"
#include "clock_landing.h"
#include "errors.h"
#include "form_model.h"
#include "machine_places.h"
#include "setting_class.h"
#include "sim/frontend_view.h"

namespace py = pybind11;

namespace bellmor::python {
namespace {

using config::BoardSetting;
namespace sf = sim::frontend;

constexpr const char* kProgram = "bellmor Python module";

// A result code's name and text as a dictionary; both are None for a code that names no result
// (from 1 up, or below the last one, where negating it may not even fit in an int).
py::dict resultDict(int code) {
  const int index = code <= 0 && code > -BELLMOR_RESULT_COUNT ? -code : -1;
  py::dict result;
  result["code"] = code;
  result["name"] = bellmor_result_name(index);
  result["message"] = bellmor_result_message(index);
  return result;
}

// Applies as the tool and the form do: shared cut-offs and the clock frequencies follow from the
// cut-offs, every cut-off is checked, then the setting is remembered and sent.
py::dict apply(BoardSetting setting, std::optional<int> board) {
  if (board) setting.m_boardNumber = *board;
  const config::FormModel form = config::FormModel::derivedFrom(setting);
  const config::CheckedApply outcome = form.checkAndApply(setting, config::bellmorBoardCalls());
  if (outcome.refused())
    raiseSettingError(*config::outOfRangeReport(outcome.outOfRange),
                      outOfRangeList(outcome.outOfRange));
  if (outcome.resultIndex != 0)
    raiseBoardError(-outcome.resultIndex, "board " + std::to_string(setting.m_boardNumber));
  py::dict result = resultDict(0);
  result["profile_stored"] = outcome.profileStored;
  const BoardSetting sent = form.setting(setting);
  py::list clocks;
  for (float hertz : sent.m_clockFrequency) clocks.append(hertz);
  result["clock_frequencies"] = clocks;
  // The programmed clocks as this board's calibration lands them: a warning, the result stands.
  py::list offRequest;
  for (const config::ClockLanding& landing : config::clocksOffTheirRequestAsApplied(sent)) {
    offRequest.append(py::dict(
        py::arg("clock") = landing.clock + 1, py::arg("requested") = landing.requested,
        py::arg("landed") = landing.landed, py::arg("error_percent") = landing.errorPercent));
    if (PyErr_WarnEx(PyExc_UserWarning, config::clockLandingText(landing).c_str(), 1) != 0)
      throw py::error_already_set();
  }
  result["clocks_off_their_request"] = offRequest;
  return result;
}

// What the record of the last apply says of the board, under the same rule as 'bellmor show'.
py::object lastApplyDict(const config::RecordCheck& check) {
  if (!check.record) return py::none();
  return py::dict(py::arg("program") = check.record->program, py::arg("time") = check.record->time,
                  py::arg("board_holds_it") = check.standing == config::RecordStanding::Matches);
}

py::dict clockDict(const sf::ClockReading& clock) {
  py::dict d;
  d["test_point"] = clock.testPoint;
  d["frequency"] = clock.hertz;
  d["r1"] = clock.pots.r1;
  d["r2"] = clock.pots.r2;
  d["r3"] = clock.pots.r3;
  // The divide-by-100 flag wins if both flags are set; with neither the divider is 1.
  d["divider"] = clock.pots.divide100 ? 100 : clock.pots.divide10 ? 10 : 1;
  d["x200"] = clock.pots.x200;
  return d;
}

py::dict boardDict(int boardNumber, const sf::BoardView& board) {
  const config::RecordCheck record =
      config::checkApplyRecord(boardNumber, machine::boardState(board));
  py::dict d;
  d["board"] = boardNumber;
  d["location"] = py::make_tuple(board.location.bus, board.location.slot, board.location.function);
  d["programmed"] = board.programmed;
  d["last_apply"] = lastApplyDict(record);
  d["control_words"] =
      py::dict(py::arg("gain") = board.words.gain, py::arg("switch") = board.words.switches,
               py::arg("filter_pacer") = board.words.filterPacer);
  py::list channels;
  for (unsigned ch = 0; ch < sim::bellmor::kChannels; ++ch) {
    const auto& c = board.analog.channels[ch];
    const auto& pair = board.analog.pairs[ch / 2];
    // The full filter type, and the cut-off that follows, only from a record the board matches.
    const config::KnownFilterType type = config::knownFilterType(record, static_cast<int>(ch));
    const double ratio = bellmor_filter_clock_ratio(type.filterType);
    const bool internal = pair.clockSource < sim::bellmor::kClocks;
    py::dict unknown;
    if (type.unknownBecause) {
      unknown["filter_type"] = type.unknownBecause;
      if (internal) unknown["fc"] = type.unknownBecause;
    }
    channels.append(py::dict(
        py::arg("filtered") = c.filtered, py::arg("ac_coupled") = c.acCoupled,
        py::arg("gain") = c.gain, py::arg("gain_code") = c.gainCode,
        py::arg("filter_type") =
            type.unknownBecause ? py::object(py::none()) : py::object(py::int_(type.filterType)),
        py::arg("fc") = ratio > 0 && internal
                            ? py::object(py::float_(board.clocks[pair.clockSource].hertz / ratio))
                            : py::object(py::none()),
        py::arg("unknown") = unknown, py::arg("filter_type_bit") = pair.filterTypeBit,
        py::arg("clock_source") = pair.clockSource));
  }
  d["channels"] = channels;
  py::list clocks;
  for (const sf::ClockReading& clock : board.clocks) clocks.append(clockDict(clock));
  d["clocks"] = clocks;
  d["pacer"] = py::dict(py::arg("source") = board.analog.pacer.source,
                        py::arg("divider") = board.analog.pacer.divider,
                        py::arg("output") = board.pacerHertz);
  d["band_pass_mode"] = board.analog.bandPass;
  d["calibration"] =
      py::bytes(reinterpret_cast<const char*>(board.calibration.data()), board.calibration.size());
  return d;
}

// The simulated machine through the simulator's front-end view; ValueError when it is not
// installed or cannot be read.
sf::MachineView simulatedMachine() {
  const sf::FrontEnd* simulator = sf::frontEnd();
  if (simulator == nullptr) throw py::value_error("the simulated machine is not installed");
  sf::MachineView machine = simulator->readMachine();
  if (!machine.usable) throw py::value_error(machine.problem);
  return machine;
}

py::dict show(int board) {
  const sf::MachineView machine = simulatedMachine();
  if (board < 1 || static_cast<size_t>(board) > machine.boards.size())
    throw py::index_error("no simulated board " + std::to_string(board) + " (the machine has " +
                          std::to_string(machine.boards.size()) + ")");
  return boardDict(board, machine.boards[static_cast<size_t>(board - 1)]);
}

// A negative address means that the failure has none to report; the empty text then leaves the
// detail out of the BoardError message.
std::string atAddress(int failedAddress) {
  return failedAddress < 0 ? "" : "at address " + std::to_string(failedAddress);
}

// A write of the calibration bytes that failed: OSError when the history could not be kept
// (nothing was written), else BoardError with the address that failed.
void raiseForFailedWrite(const config::CalibrationWrite& write) {
  if (!write.historyProblem.empty()) {
    PyErr_SetString(PyExc_OSError,
                    (write.historyProblem + "; nothing was written to the board").c_str());
    throw py::error_already_set();
  }
  if (write.result != 0) raiseBoardError(write.result, atAddress(write.failedAddress));
}

config::CalibrationBytes readBytes(int board) {
  config::CalibrationBytes bytes{};
  int failedAddress = -1;
  const int result = config::readCalibrationBytes(board, bytes, &failedAddress);
  if (result != 0) raiseBoardError(result, atAddress(failedAddress));
  return bytes;
}

py::bytes eepromRead(int board) {
  const config::CalibrationBytes bytes = readBytes(board);
  return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void eepromWrite(const py::bytes& data, int board) {
  const std::string given = data;
  config::CalibrationBytes bytes{};
  if (given.size() != bytes.size())
    raiseSettingError("the calibration is " + std::to_string(bytes.size()) + " bytes, not " +
                      std::to_string(given.size()));
  std::copy(given.begin(), given.end(), bytes.begin());
  const config::CalibrationWrite write =
      config::writeCalibrationBytes(board, bytes, {kProgram, {}, std::nullopt});
  raiseForFailedWrite(write);
}

// The machine's cards as the driver back end finds them: the simulated machine's cards (Bellmor
// boards and others) through the simulator's front-end view, else the back end's scan.
py::list cards() {
  const std::string backend = config::boardBackend();
  py::list list;
  const auto card = [&](py::object board, const std::string& kind, uint32_t vendor, uint32_t device,
                        uint32_t bus, uint32_t slot, uint32_t function) {
    list.append(py::dict(
        py::arg("board") = board, py::arg("kind") = kind, py::arg("vendor_id") = vendor,
        py::arg("device_id") = device, py::arg("location") = py::make_tuple(bus, slot, function),
        py::arg("backend") = backend, py::arg("simulated") = backend == sf::kBackendName));
  };
  if (backend == sf::kBackendName) {
    const sf::MachineView machine = simulatedMachine();
    for (const sf::CardView& c : machine.cards)
      card(c.boardNumber ? py::object(py::int_(c.boardNumber)) : py::object(py::none()), c.kind,
           c.vendorId, c.deviceId, c.location.bus, c.location.slot, c.location.function);
    return list;
  }
  const std::optional<KpciScan> scan = machine::scanBoards();
  if (!scan) throw py::value_error("the driver back end " + backend + " cannot list the cards");
  for (uint32_t i = 0; i < scan->count && i < KPCI_MAX_CARDS; ++i) {
    const KpciScanEntry& c = scan->cards[i];
    card(py::int_(i + 1), "bellmor", c.vendor_id, c.device_id, c.location.bus, c.location.slot,
         c.location.function);
  }
  return list;
}

// Checks that board `board` (from 1) is there and free, without touching its setting: an open
// for I2C alone (no reset), closed again. Raises BoardNotFoundError, BoardBusyError or
// BoardError with the open's result code.
void checkBoardIsFree(int board) {
  const BoardCalls& calls = bellmorBoardCalls();
  const int result = calls.OpenBoard_I2C(board - 1);
  calls.CloseBoard(board - 1);
  if (result != 0) raiseBoardError(result, "board " + std::to_string(board));
}

// Why board `board` has no meter that the module can read; empty when it has one.
std::string noMeterReason(int board) {
  const std::string backend = config::boardBackend();
  if (backend != sf::kBackendName)
    return "board " + std::to_string(board) +
           " has no frequency meter that the module can read: "
           "the libraries use the '" +
           backend + "' driver back end, not the simulated machine";
  const sf::FrontEnd* simulator = sf::frontEnd();
  if (simulator == nullptr || !simulator->meterReading(board, 0))
    return "board " + std::to_string(board) + " is not on the simulated machine";
  return "";
}

std::optional<double> meterAt(int board, int clock) {
  const sf::FrontEnd* simulator = sf::frontEnd();
  if (simulator == nullptr || clock < 0) return std::nullopt;
  return simulator->meterReading(board, static_cast<unsigned>(clock));
}

py::list meter(int board) {
  if (const std::string reason = noMeterReason(board); !reason.empty())
    throw py::value_error(reason);
  py::list readings;
  for (int clock = 0; clock < BELLMOR_CLOCK_COUNT; ++clock)
    readings.append(py::dict(py::arg("clock") = clock + 1,
                             py::arg("test_point") = bellmor_clock_test_point(clock),
                             py::arg("frequency") = meterAt(board, clock)));
  return readings;
}

py::dict trimDict(const config::RangeTrim& trim) {
  return py::dict(py::arg("coarse") = trim.coarse, py::arg("fine") = trim.fine,
                  py::arg("frequency") = trim.hertz,
                  py::arg("error_percent") = config::calibrationErrorPercent(trim.hertz));
}

// The tool's calibration procedure against the simulated meter: clock 1..4, or every clock.
py::dict calibrate(int board, std::optional<int> clock, bool store) {
  if (clock && (*clock < 1 || *clock > BELLMOR_CLOCK_COUNT))
    throw py::value_error("clock is an internal clock 1..4, not " + std::to_string(*clock));
  if (const std::string reason = noMeterReason(board); !reason.empty())
    throw py::value_error(reason);
  const int first = clock ? *clock - 1 : 0, last = clock ? *clock - 1 : BELLMOR_CLOCK_COUNT - 1;
  const config::ClocksCalibration outcome = config::calibrateClocks(
      board, first, last, readBytes(board), [&](int k) { return meterAt(board, k); });
  if (outcome.result != 0) raiseBoardError(outcome.result, "while calibrating");
  if (outcome.meterFailed)
    throw py::value_error("the meter of board " + std::to_string(board) + " could not be read");
  if (store)
    raiseForFailedWrite(config::writeCalibrationBytes(
        board, outcome.bytes, config::calibrationNote(kProgram, outcome.ranges)));
  py::list ranges;
  for (const config::RangeCalibration& r : outcome.ranges)
    ranges.append(py::dict(py::arg("clock") = r.clock + 1, py::arg("range") = r.r2 ? "R2" : "R1",
                           py::arg("test_point") = bellmor_clock_test_point(r.clock),
                           py::arg("before") = trimDict(r.before),
                           py::arg("after") = trimDict(r.after)));
  return py::dict(py::arg("ranges") = ranges,
                  py::arg("bytes") = py::bytes(reinterpret_cast<const char*>(outcome.bytes.data()),
                                               outcome.bytes.size()),
                  py::arg("stored") = store);
}

}  // namespace

void defineBoardFunctions(py::module_& module) {
  // The Python face (bellmor.apply, bellmor.Board, ...) calls these; its docstrings are there.
  module.def("_apply", &apply, py::arg("setting"), py::arg("board") = py::none());
  module.def("_show", &show, py::arg("board"));
  module.def("_eeprom_read", &eepromRead, py::arg("board"));
  module.def("_eeprom_write", &eepromWrite, py::arg("data"), py::arg("board"));
  module.def("_cards", &cards);
  module.def("_check_board_is_free", &checkBoardIsFree, py::arg("board"));
  module.def("_meter", &meter, py::arg("board"));
  module.def("_calibrate", &calibrate, py::arg("board"), py::arg("clock"), py::arg("store"));
  module.def("_result", &resultDict, py::arg("code"));
}

}  // namespace bellmor::python
