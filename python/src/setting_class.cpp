#include "setting_class.h"

#include <pybind11/stl.h>

#include <QFile>
#include <cstring>
#include <string>
#include <vector>

#include "board_setting.h"
#include "errors.h"
#include "form_model.h"
#include "profile.h"
#include "setting_fields.h"
#include "settings_file.h"

namespace py = pybind11;

namespace bellmor::python {
namespace {

using config::BoardSetting;
using config::FieldKind;
using config::SettingField;

std::vector<const SettingField*> named(const std::string& name) {
  const auto fields = config::fieldsNamed(name);
  if (fields.empty()) throw py::key_error("no field named '" + name + "'");
  return fields;
}

const SettingField& oneNamed(const std::string& name) {
  const auto fields = named(name);
  if (fields.size() != 1) throw py::key_error("'" + name + "' names more than one field");
  return *fields[0];
}

py::object getItem(const BoardSetting& setting, const std::string& name) {
  const SettingField& field = oneNamed(name);
  BoardSetting copy = setting;
  if (field.kind == FieldKind::Frequency) return py::float_(*field.frequency(copy, field.element));
  return py::int_(*field.integer(copy, field.element));
}

// The text a value stands for, read by the tool's rules: a str as it is, a bool as 1 or 0, a
// number as its decimal text. So an int for a list field names the entry of that text (gain 10),
// never a position; "#N" names a position.
std::string valueText(const py::handle& value) {
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "1" : "0";
  return py::str(value).cast<std::string>();
}

void setItem(BoardSetting& setting, const std::string& name, const py::handle& value) {
  BoardSetting edited = setting;
  for (const SettingField* field : named(name)) {
    const std::string text = valueText(value);
    if (const auto problem = config::setField(*field, edited, text))
      raiseSettingError(field->name + "='" + text + "' " + *problem);
  }
  setting = edited;
}

[[noreturn]] void raiseFileError(const std::string& path, config::FileStatus status,
                                 const std::string& reason) {
  std::string message = path + ": " + config::fileStatusMessage(status);
  if (!reason.empty()) message += " (" + reason + ")";
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw py::error_already_set();
}

BoardSetting load(const std::string& path) {
  BoardSetting setting;
  std::string reason;
  const auto status = config::loadSettingsFile(QFile::decodeName(path.c_str()), setting, &reason);
  if (status != config::FileStatus::Ok) raiseFileError(path, status, reason);
  return setting;
}

void save(const BoardSetting& setting, const std::string& path) {
  std::string reason;
  const auto status = config::saveSettingsFile(QFile::decodeName(path.c_str()), setting, &reason);
  if (status != config::FileStatus::Ok) raiseFileError(path, status, reason);
}

py::bytes toBytes(const BoardSetting& setting) {
  const config::SettingsImage image = config::encodeSettings(setting);
  return py::bytes(reinterpret_cast<const char*>(image.data()), image.size());
}

BoardSetting fromBytes(const py::bytes& data) {
  const std::string bytes = data;
  if (bytes.size() < config::kSettingsFileSize)
    raiseSettingError("a setting is " + std::to_string(config::kSettingsFileSize) + " bytes, not " +
                      std::to_string(bytes.size()));
  config::SettingsImage image{};
  std::memcpy(image.data(), bytes.data(), image.size());
  return config::decodeSettings(image);
}

std::vector<std::string> fieldNames() {
  std::vector<std::string> names;
  for (const SettingField& field : config::settingFields()) names.push_back(field.name);
  return names;
}

}  // namespace

void defineSettingClass(py::module_& module) {
  py::class_<BoardSetting>(module, "Setting",
                           R"(One complete board setting, as a settings file holds it.

Fields are reached by the names of 'bellmor print --json': s["channels.3.gain"] is an index,
s["channels.0.fc"] a frequency. Values follow the tool's rules: a list entry by its text
("10", "2F Bessel 33kHz"; a number is read as its text) or by position as "#6"; a frequency as
a number or a text such as "2k" or "2.5 kHz"; a flag by 0/1 or True/False; "channels.*.gain"
sets every channel.)")
      .def(py::init([] { return config::readProfile(); }),
           "A new setting from the profile (the setting last applied), as a new document gets it.")
      .def_static("load", &load, py::arg("path"), "Reads a 224-byte settings file.")
      .def("save", &save, py::arg("path"), "Writes the 224-byte settings file, replacing it whole.")
      .def_static("from_bytes", &fromBytes, py::arg("data"),
                  "A setting from the 224 bytes of a settings file.")
      .def("to_bytes", &toBytes, "The 224 bytes of the settings file.")
      .def_static("fields", &fieldNames, "Every field's name, in settings-file order.")
      .def("__getitem__", &getItem, py::arg("name"))
      .def("__setitem__", &setItem, py::arg("name"), py::arg("value"))
      .def(
          "text",
          [](const BoardSetting& s, const std::string& name) {
            return config::fieldText(oneNamed(name), s);
          },
          py::arg("name"), "A field's value as text: list entries by their text.")
      .def(
          "apply_form_rules", [](BoardSetting& s) { s = config::withFormRules(s); },
          "Makes the setting what the configuration form would make it: the odd channel of a "
          "pair follows the even one, channels on an earlier channel's clock follow its "
          "cut-off, the internal clock frequencies follow from the cut-offs.")
      .def(
          "out_of_range_channels",
          [](const BoardSetting& s) {
            std::vector<int> channels;
            for (const config::OutOfRangeChannel& c :
                 config::FormModel::asTyped(s).outOfRangeChannels())
              channels.push_back(c.channel);
            return channels;
          },
          "The channels whose cut-off lies outside their filter type's range.")
      .def("__eq__",
           [](const BoardSetting& a, const BoardSetting& b) {
             return config::encodeSettings(a) == config::encodeSettings(b);
           })
      .def("__repr__", [](const BoardSetting& s) {
        return "<bellmor.Setting board " + std::to_string(s.m_boardNumber) + ">";
      });
}

}  // namespace bellmor::python
