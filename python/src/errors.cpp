/*
 * Creates the module's two exception classes from Python source and raises them from C++.
 * defineErrors has to run before either raise function, because they use the class handles it
 * stores. Both set the Python error and then throw error_already_set, which pybind11 hands back to
 * the interpreter.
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


class SettingError(ValueError):
    """A setting or a field value that is refused."""
)py";

}  // namespace

void defineErrors(py::module_& module) {
  // Running the source in the module's own dictionary makes the classes its attributes, ready for
  // the lookups below.
  py::exec(kClasses, module.attr("__dict__"));
  boardError = py::object(module.attr("BoardError")).release();
  settingError = py::object(module.attr("SettingError")).release();
}

void raiseBoardError(int code, const std::string& detail) {
  const char* name = bellmor_result_name(-code);
  const char* message = bellmor_result_message(-code);
  // Replaces a null name or message, so code -7 without an entry reads "result code -7".
  const std::string number = "result code " + std::to_string(code);
  const py::object error =
      boardError(code, name ? name : number.c_str(), message ? message : number.c_str(), detail);
  // The instance is built beforehand because the constructor takes four arguments; SettingError
  // needs only a text.
  PyErr_SetObject(boardError.ptr(), error.ptr());
  throw py::error_already_set();
}

void raiseSettingError(const std::string& message) {
  PyErr_SetString(settingError.ptr(), message.c_str());
  throw py::error_already_set();
}

}  // namespace bellmor::python
