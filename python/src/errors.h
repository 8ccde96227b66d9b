// The module's exceptions. BoardError(code, name, message) for a board library failure, with the
// result code (negative) and its name and text from the shared table, as BoardBusyError for a
// board held elsewhere and BoardNotFoundError for one the machine lacks; SettingError (a
// ValueError) for a setting the range check refuses or a value a field does not take.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace bellmor::python {

// Defines the exception classes in the module.
void defineErrors(pybind11::module_& module);

// Raise the exceptions (these throw pybind11::error_already_set).
[[noreturn]] void raiseBoardError(int code, const std::string& detail = "");
// `outOfRange`: the refused channels of a setting (SettingError.out_of_range).
[[noreturn]] void raiseSettingError(const std::string& message,
                                    const pybind11::list& outOfRange = pybind11::list());

}  // namespace bellmor::python
