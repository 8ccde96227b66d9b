#include "board_functions.h"

#include <pybind11/stl.h>

#include <optional>
#include <string>

#include "apply.h"
#include "apply_record.h"
#include "clock_landing.h"
#include "machine_places.h"
#include "bellmor_common.h"
#include "calibration_bytes.h"
#include "errors.h"
#include "form_model.h"
#include "sim/frontend_view.h"

namespace py = pybind11;

namespace bellmor::python {
namespace {

using config::BoardSetting;
namespace sf = sim::frontend;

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
  if (outcome.refused()) raiseSettingError(*config::outOfRangeReport(outcome.outOfRange));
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
  for (const config::ClockLanding& landing : config::clocksOffTheirRequestOnBoard(sent)) {
    offRequest.append(py::dict(py::arg("clock") = landing.clock + 1,
                               py::arg("requested") = landing.requested,
                               py::arg("landed") = landing.landed,
                               py::arg("error_percent") = landing.errorPercent));
    if (PyErr_WarnEx(PyExc_UserWarning, config::clockLandingText(landing).c_str(), 1) != 0)
      throw py::error_already_set();
  }
  result["clocks_off_their_request"] = offRequest;
  return result;
}

// What the record of the last apply says of the board, under the same rule as 'bellmor show'.
py::object lastApplyDict(const config::RecordCheck& check) {
  if (!check.record) return py::none();
  return py::dict(py::arg("program") = check.record->program,
                  py::arg("time") = check.record->time,
                  py::arg("board_holds_it") = check.standing == config::RecordStanding::Matches);
}

py::dict clockDict(const sf::ClockReading& clock) {
  py::dict d;
  d["test_point"] = clock.testPoint;
  d["frequency"] = clock.hertz;
  d["r1"] = clock.pots.r1;
  d["r2"] = clock.pots.r2;
  d["r3"] = clock.pots.r3;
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
    channels.append(py::dict(py::arg("filtered") = c.filtered, py::arg("ac_coupled") = c.acCoupled,
                             py::arg("gain") = c.gain, py::arg("gain_code") = c.gainCode,
                             py::arg("filter_type") = type.unknownBecause
                                                          ? py::object(py::none())
                                                          : py::object(py::int_(type.filterType)),
                             py::arg("fc") = ratio > 0 && internal
                                                 ? py::object(py::float_(
                                                       board.clocks[pair.clockSource].hertz / ratio))
                                                 : py::object(py::none()),
                             py::arg("unknown") = unknown,
                             py::arg("filter_type_bit") = pair.filterTypeBit,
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

py::dict show(int board) {
  const sf::FrontEnd* simulator = sf::frontEnd();
  if (simulator == nullptr) throw py::value_error("the simulated machine is not installed");
  const sf::MachineView machine = simulator->readMachine();
  if (!machine.usable) throw py::value_error(machine.problem);
  if (board < 1 || static_cast<size_t>(board) > machine.boards.size())
    throw py::index_error("no simulated board " + std::to_string(board) + " (the machine has " +
                          std::to_string(machine.boards.size()) + ")");
  return boardDict(board, machine.boards[static_cast<size_t>(board - 1)]);
}

std::string atAddress(int failedAddress) {
  return failedAddress < 0 ? "" : "at address " + std::to_string(failedAddress);
}

py::bytes eepromRead(int board) {
  config::CalibrationBytes bytes{};
  int failedAddress = -1;
  const int result = config::readCalibrationBytes(board, bytes, &failedAddress);
  if (result != 0) raiseBoardError(result, atAddress(failedAddress));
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
      config::writeCalibrationBytes(board, bytes, {"bellmor Python module", {}, std::nullopt});
  if (!write.historyProblem.empty()) {
    PyErr_SetString(PyExc_OSError,
                    (write.historyProblem + "; nothing was written to the board").c_str());
    throw py::error_already_set();
  }
  if (write.result != 0) raiseBoardError(write.result, atAddress(write.failedAddress));
}

}  // namespace

void defineBoardFunctions(py::module_& module) {
  module.def("apply", &apply, py::arg("setting"), py::arg("board") = py::none(),
             "Programs the board with a setting as the configuration program's Apply does: a "
             "channel on an earlier channel's clock takes the cut-off that clock gives it, the "
             "clock frequencies follow from the cut-offs, the cut-offs are checked "
             "(SettingError), the setting is remembered in the profile and sent to its board, "
             "or to `board` (from 1). Returns the result's code, name and message; a board "
             "failure raises BoardError. A clock that this board's calibration lands more than "
             "1 % from its request gives a UserWarning and is listed in "
             "clocks_off_their_request.");
  module.def("show", &show, py::arg("board") = 1,
             "What simulated board `board` (from 1) does: whether it holds a setting, its control "
             "words decoded, each clock as a meter at its test point reads it, pacer, "
             "calibration bytes. A channel's filter_type and fc come from the record of the last "
             "apply by this software only while the board still holds what that apply "
             "produced; otherwise they are None and 'unknown' says why ('no record', 'changed "
             "since by another program').");
  module.def("eeprom_read", &eepromRead, py::arg("board") = 1,
             "The sixteen calibration bytes of board `board` (from 1).");
  module.def("eeprom_write", &eepromWrite, py::arg("data"), py::arg("board") = 1,
             "Writes the sixteen calibration bytes after adding the write to the calibration "
             "history ('bellmor calibration history'); the board uses them from its next open. "
             "OSError when the history cannot be kept (nothing is written then).");
  module.def("result", &resultDict, py::arg("code"), "A result code's name and message.");
}

}  // namespace bellmor::python
