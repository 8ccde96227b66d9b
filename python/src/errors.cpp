/*
 * Creates the exception classes by running Python source inside the module, then raises them from
 * C++ through stored handles. The handles are null until defineErrors has run, so it must come
 * before either raise function. Each raise function calls the Python class to build the instance,
 * makes it the pending Python error and throws, so that pybind11 passes it on to the Python
 * caller.
 */
#include "errors.h"

#include <pybind11/eval.h>

#include "bellmor_common.h"

namespace py = pybind11;

namespace bellmor::python {
namespace {

// The classes, kept for the life of the process (handles never release them, so nothing is
// freed after the interpreter has finished).
py::handle boardError;
py::handle boardBusyError;
py::handle boardNotFoundError;
py::handle settingError;

constexpr const char* kClasses = R"py(
class BoardError(RuntimeError):
    """A board library call failed: `code` is its result code (negative), `name` and `message`
    its name and text from the result table, `detail` what the module adds (may be empty)."""

    def __init__(self, code, name, message, detail=""):
        text = f"{message} ({name}, result code {code})"
        super().__init__(f"{text}: {detail}" if detail else text)
        self.code = code
        self.name = name
        self.message = message
        self.detail = detail


class BoardBusyError(BoardError):
    """The board is held by another session or program (ERROR_OPEN_DEVICE_DRIVER_DEVICE_ALREADY_IN_USE);
    try again once it is free."""


class BoardNotFoundError(BoardError):
    """The machine has no such board: none at all, or fewer than the number asked for."""


class SettingError(ValueError):
    """A setting or a field value that is refused. For a setting whose cut-offs are out of
    range, `out_of_range` lists each channel with its cut-off, filter type and allowed range."""

    def __init__(self, message, out_of_range=()):
        super().__init__(message)
        self.out_of_range = list(out_of_range)
)py";

}  // namespace

void defineErrors(py::module_& module) {
  // The module's dictionary serves as the namespace, so the classes become attributes of the
  // module; the lookups below rely on that.
  py::exec(kClasses, module.attr("__dict__"));
  // release() gives up ownership without dropping the reference, so the handle stays valid even if
  // Python code rebinds or deletes the module's attribute.
  boardError = py::object(module.attr("BoardError")).release();
  boardBusyError = py::object(module.attr("BoardBusyError")).release();
  boardNotFoundError = py::object(module.attr("BoardNotFoundError")).release();
  settingError = py::object(module.attr("SettingError")).release();
}

namespace {

// The class for a result code: a board that is held elsewhere, one that the machine lacks, or
// any other failure.
py::handle boardErrorClass(int code) {
  // Both special classes derive from BoardError, so a caller that catches BoardError gets these
  // cases too.
  switch (code) {
    case -27:  // ERROR_OPEN_DEVICE_DRIVER_DEVICE_ALREADY_IN_USE
      return boardBusyError;
    case -7:   // ERROR_NO_BOARDS_INSTALLED
    case -8:   // ERROR_BOARD_NUMBER_OUT_OF_RANGE
    case -25:  // ERROR_OPEN_DEVICE_DRIVER_CANNOT_FIND_PCI_CARD
    case -26:  // ERROR_OPEN_DEVICE_DRIVER_BOARD_NUMBER_OUT_OF_RANGE
      return boardNotFoundError;
    default:
      return boardError;
  }
}

}  // namespace

void raiseBoardError(int code, const std::string& detail) {
  // The table is looked up by the positive number: code -7 is entry 7. A null name or text is
  // replaced by "result code -7" below.
  const char* name = bellmor_result_name(-code);
  const char* message = bellmor_result_message(-code);
  const std::string number = "result code " + std::to_string(code);
  const py::handle type = boardErrorClass(code);
  const py::object error =
      type(code, name ? name : number.c_str(), message ? message : number.c_str(), detail);
  // The error must be pending before the throw, because error_already_set takes it over from the
  // interpreter when constructed.
  PyErr_SetObject(type.ptr(), error.ptr());
  throw py::error_already_set();
}

void raiseSettingError(const std::string& message, const py::list& outOfRange) {
  const py::object error = settingError(message, outOfRange);
  PyErr_SetObject(settingError.ptr(), error.ptr());
  throw py::error_already_set();
}

}  // namespace bellmor::python
