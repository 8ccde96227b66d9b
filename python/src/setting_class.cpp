/*
 * Exposes a board setting to Python as _Setting, with access to its fields by name and conversion
 * to and from files, bytes and JSON. Values from Python are first turned into text, which the
 * config functions then interpret. The functions that change a setting work on a copy or a
 * finished result and assign it last, so a refused change leaves the setting as it was. An unknown
 * field name becomes a KeyError, a refused value or malformed data a SettingError, and a failed
 * load or save an OSError.
 */
#include "setting_class.h"

#include <pybind11/stl.h>

#include <QFile>
#include <QJsonDocument>
#include <cstring>
#include <string>
#include <vector>

#include "bellmor_common.h"
#include "board_setting.h"
#include "errors.h"
#include "field_edits.h"
#include "form_model.h"
#include "profile.h"
#include "setting_fields.h"
#include "setting_json.h"
#include "settings_file.h"

namespace py = pybind11;

namespace bellmor::python {
namespace {

using config::BoardSetting;
using config::FieldKind;
using config::SettingField;

// One name may stand for several fields, and all of them are returned. The result is never empty,
// as an unknown name raises KeyError.
std::vector<const SettingField*> named(const std::string& name) {
  const auto fields = config::fieldsNamed(name);
  if (fields.empty()) throw py::key_error("no field named '" + name + "'");
  return fields;
}

// Reading needs a single value, so a name that covers several fields is a KeyError here, although
// set and edit accept it.
const SettingField& oneNamed(const std::string& name) {
  const auto fields = named(name);
  if (fields.size() != 1) throw py::key_error("'" + name + "' names more than one field");
  return *fields[0];
}

py::object getItem(const BoardSetting& setting, const std::string& name) {
  const SettingField& field = oneNamed(name);
  // The accessors get a mutable copy, which leaves the caller's const setting out of their reach.
  BoardSetting copy = setting;
  if (field.kind == FieldKind::Frequency) return py::float_(*field.frequency(copy, field.element));
  // Every kind but Frequency comes back as its stored integer; the text method gives the wording
  // instead.
  return py::int_(*field.integer(copy, field.element));
}

// The text a value stands for, read by the tool's rules: a str as it is, a bool as 1 or 0, a
// number as its decimal text. So an int for a list field names the entry of that text (gain 10),
// never a position; "#N" names a position. Anything else is a TypeError, None included.
std::string valueText(const py::handle& value) {
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // This test must precede the one for int: Python's bool is a subclass of int, and str(True)
  // would give "True" instead of "1".
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "1" : "0";
  if (py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value))
    return py::str(value).cast<std::string>();
  throw py::type_error("a field takes a str, an int, a float or a bool, not " +
                       py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
}

// All or nothing across the fields that share the name: if the first of two takes the text and the
// second refuses it, the exception leaves before the final assignment and neither changes.
void setItem(BoardSetting& setting, const std::string& name, const py::handle& value) {
  BoardSetting edited = setting;
  const std::string text = valueText(value);
  for (const SettingField* field : named(name))
    if (const auto problem = config::setField(*field, edited, text))
      raiseSettingError(field->name + "='" + text + "' " + *problem);
  setting = edited;
}

py::dict changeDict(const config::FieldChange& change) {
  return py::dict(py::arg("field") = change.field, py::arg("was") = change.was,
                  py::arg("now") = change.now, py::arg("assigned") = change.assigned);
}

py::dict outOfRangeDict(const config::OutOfRangeChannel& channel) {
  py::dict d(py::arg("channel") = channel.channel, py::arg("fc") = channel.fc,
             py::arg("filter_type") = channel.filterType);
  // Both arms are wrapped as py::object because a tuple and None have no common type for the
  // conditional.
  d["range"] = channel.range ? py::object(py::make_tuple(channel.range->least, channel.range->most))
                             : py::object(py::none());
  return d;
}

// What an edit did: the changed fields, the overruled ones, the channels out of range and the
// sentence that names them. The setting takes the edited values.
py::dict editReport(BoardSetting& setting, const config::FieldEdit& edit) {
  // Checked before the assignment, so a refused edit leaves the setting alone. Channels out of
  // range do not raise here: the edited values are kept and the channels are listed in the report.
  if (!edit.problem.empty()) raiseSettingError(edit.problem);
  setting = edit.setting;
  py::list changes, overruled;
  for (const config::FieldChange& change : edit.changes) changes.append(changeDict(change));
  for (const config::OverruledField& field : edit.overruled)
    overruled.append(py::dict(py::arg("field") = field.field, py::arg("why") = field.why,
                              py::arg("stays") = field.stays));
  const auto sentence = config::outOfRangeReport(edit.outOfRange);
  return py::dict(py::arg("changes") = changes, py::arg("overruled") = overruled,
                  py::arg("out_of_range") = outOfRangeList(edit.outOfRange),
                  py::arg("out_of_range_text") =
                      sentence ? py::object(py::str(*sentence)) : py::object(py::none()));
}

// The pairs keep their order, and a name that covers four fields adds four assignments with the
// same text. The whole list is gathered before editFields runs, so a value of the wrong type or an
// unknown name raises with nothing applied.
py::dict edit(BoardSetting& setting, const std::vector<std::pair<std::string, py::object>>& items) {
  std::vector<config::FieldAssignment> assignments;
  for (const auto& [name, value] : items) {
    const std::string text = valueText(value);
    for (const SettingField* field : named(name)) assignments.push_back({field, text});
  }
  return editReport(setting, config::editFields(setting, assignments));
}

// The OSError is made from one string, so its errno and filename attributes are None; the path and
// the reason are found only in the message.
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
  // The path arrives as the bytes of a std::string, and decodeName turns them into the QString
  // that the file functions take.
  const auto status = config::loadSettingsFile(QFile::decodeName(path.c_str()), setting, &reason);
  // Throws before the return, so a partly filled setting never reaches Python.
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
  // py::bytes copies the data, so the local image may go out of scope.
  return py::bytes(reinterpret_cast<const char*>(image.data()), image.size());
}

BoardSetting fromBytes(const py::bytes& data) {
  const std::string bytes = data;
  // The memcpy below reads a whole image however long the input is, so the length has to be
  // settled first. Nothing else about the bytes is checked in this function.
  if (bytes.size() != config::kSettingsFileSize)
    raiseSettingError("a setting is " + std::to_string(config::kSettingsFileSize) + " bytes, not " +
                      std::to_string(bytes.size()));
  config::SettingsImage image{};
  std::memcpy(image.data(), bytes.data(), image.size());
  return config::decodeSettings(image);
}

std::string toJson(const BoardSetting& setting) {
  return QJsonDocument(config::settingJson(setting)).toJson(QJsonDocument::Compact).toStdString();
}

BoardSetting fromJson(const std::string& text) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
  // One test covers two cases: text that does not parse gives a null document, and valid JSON such
  // as [1] is an array. Neither is an object.
  if (!document.isObject()) raiseSettingError("not the JSON object of 'bellmor print --json'");
  BoardSetting setting;
  // The setting is filled in place but returned only when no problem is reported.
  if (const auto problem = config::settingFromJson(document.object(), setting))
    raiseSettingError(*problem);
  return setting;
}

std::vector<std::string> fieldNames() {
  std::vector<std::string> names;
  for (const SettingField& field : config::settingFields()) names.push_back(field.name);
  return names;
}

// The position in the list is the index given to lookup. It must return a non-null text for every
// index from 0 to count - 1, since a std::string cannot be built from null; a count of 0 gives an
// empty list.
std::vector<std::string> texts(const char* (*lookup)(int), int count) {
  std::vector<std::string> list;
  for (int i = 0; i < count; ++i) list.emplace_back(lookup(i));
  return list;
}

}  // namespace

py::list outOfRangeList(const std::vector<config::OutOfRangeChannel>& channels) {
  py::list list;
  for (const config::OutOfRangeChannel& c : channels) list.append(outOfRangeDict(c));
  return list;
}

// Has to run before the module's Python source, which builds on _Setting and _lists. A call
// without arguments reads the profile anew each time, while passing another _Setting copies it.
void defineSettingClass(py::module_& module) {
  // The Python face (bellmor.Setting) holds one of these; its docstrings are there.
  py::class_<BoardSetting>(module, "_Setting")
      .def(py::init([] { return config::readProfile(); }))
      .def(py::init<const BoardSetting&>())
      .def_static("load", &load)
      .def("save", &save)
      .def_static("from_bytes", &fromBytes)
      .def("to_bytes", &toBytes)
      .def_static("from_json", &fromJson)
      .def("to_json", &toJson)
      .def_static("fields", &fieldNames)
      .def("get", &getItem)
      .def("set", &setItem)
      .def("edit", &edit)
      .def("text", [](const BoardSetting& s,
                      const std::string& name) { return config::fieldText(oneNamed(name), s); })
      .def("apply_form_rules",
           [](BoardSetting& s) { return editReport(s, config::withFormRulesReported(s)); })
      .def("out_of_range",
           [](const BoardSetting& s) {
             // The model is built afresh from the setting on each call, so the answer follows its
             // present values, and the setting itself is not altered.
             return outOfRangeList(config::FormModel::asTyped(s).outOfRangeChannels());
           })
      .def("__eq__", [](const BoardSetting& a, const BoardSetting& b) {
        // Two settings are equal when to_bytes would give the same bytes for both; a difference
        // that the encoding does not carry does not count.
        return config::encodeSettings(a) == config::encodeSettings(b);
      });
  // The list texts that the enums are built from.
  module.def("_lists", [] {
    // The keys are the enum names, and each list is in index order, so a text's place in it is its
    // number.
    return py::dict(
        py::arg("Gain") = texts(bellmor_gain_text, BELLMOR_GAIN_COUNT),
        py::arg("FilterType") = texts(bellmor_filter_type_text, BELLMOR_FILTER_TYPE_COUNT),
        py::arg("ClockSource") = texts(bellmor_clock_source_text, BELLMOR_CLOCK_SOURCE_COUNT),
        py::arg("PacerSource") = texts(config::pacerSourceText, BELLMOR_PACER_SOURCE_COUNT));
  });
  module.def("_clock_ratio", &bellmor_filter_clock_ratio);
}

}  // namespace bellmor::python
