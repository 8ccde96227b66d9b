// The module's functions on boards: apply a setting, show the simulated board, read and write
// the calibration bytes.
#pragma once

#include <pybind11/pybind11.h>

namespace bellmor::python {

void defineBoardFunctions(pybind11::module_& module);

}  // namespace bellmor::python
