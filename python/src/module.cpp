// The Python module bellmor: the native calls (board settings, apply, the simulated board's state,
// cards, calibration) over the same settings core and board library as the bellmor tool, and the
// module's Python face (src/bellmor_api.py: Setting, Board, the enums, the stubs' names), which
// is compiled into the module and run in its namespace at import.
#include <pybind11/pybind11.h>

#include "apply_record.h"
#include "bellmor_api_source.h"
#include "bellmor_version.h"
#include "board_functions.h"
#include "errors.h"
#include "machine_places.h"
#include "setting_class.h"

namespace py = pybind11;

PYBIND11_MODULE(bellmor, module) {
  bellmor::machine::installMachinePlaces();
  bellmor::config::setRecordingProgram("bellmor Python module");
  module.attr("__version__") = BELLMOR_VERSION;
  bellmor::python::defineErrors(module);
  bellmor::python::defineSettingClass(module);
  bellmor::python::defineBoardFunctions(module);
  const py::module_ builtins = py::module_::import("builtins");
  const py::object code =
      builtins.attr("compile")(py::bytes(bellmor::python::kApiSource), "bellmor_api.py", "exec");
  builtins.attr("exec")(code, module.attr("__dict__"));
}
