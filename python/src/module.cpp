// The Python module bellmor: board settings (load, save, edit by field name), apply, the
// simulated board's state and the calibration bytes, over the same settings core and board
// library as the bellmor tool.
#include <pybind11/pybind11.h>

#include "apply_record.h"
#include "board_functions.h"
#include "machine_places.h"
#include "errors.h"
#include "setting_class.h"

PYBIND11_MODULE(bellmor, module) {
  bellmor::machine::installMachinePlaces();
  bellmor::config::setRecordingProgram("bellmor Python module");
  module.doc() = "The Bellmor amplifier/filter board: settings, apply, show, calibration bytes.";
  bellmor::python::defineErrors(module);
  bellmor::python::defineSettingClass(module);
  bellmor::python::defineBoardFunctions(module);
}
