// bellmor.Setting: one board setting, as a settings file holds it.
#pragma once

#include <pybind11/pybind11.h>

namespace bellmor::python {

void defineSettingClass(pybind11::module_& module);

}  // namespace bellmor::python
