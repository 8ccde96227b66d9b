// bellmor.Setting: one board setting, as a settings file holds it.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "form_model.h"

namespace bellmor::python {

void defineSettingClass(pybind11::module_& module);

// Channels that the range check refuses, as dicts: channel, fc, filter_type, range (least, most;
// None for a filter type that names no entry).
pybind11::list outOfRangeList(const std::vector<config::OutOfRangeChannel>& channels);

}  // namespace bellmor::python
