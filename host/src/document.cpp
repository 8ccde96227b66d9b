// Host documents: the modules on the worksheet with their names, descriptions, channel counts,
// classes, positions, input connections and data records as they stand.
//
// File layout, little-endian: "DAQHOST1", module count (u32), then per module: class name length
// (u16) and bytes, name (13 bytes), description (41 bytes), channel count (i32), x, y (i32),
// data record size (u32) and bytes, then one i32 per input: the index of the connected module or
// -1.
#include <QFile>
#include <QSaveFile>
#include <cstring>

#include "host.h"

namespace daqhost {
namespace {

// The array has no terminating zero, so its size is exactly the eight bytes written, and it is
// compared with memcmp.
const char kMagic[8] = {'D', 'A', 'Q', 'H', 'O', 'S', 'T', '1'};

class Writer {
 public:
  void bytes(const void* data, size_t size) {
    out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
  }
  template <typename Value>
  void value(Value v) {
    unsigned char raw[sizeof v];
    // Shifting puts the lowest byte first whatever the machine's byte order: a 16-bit 300 becomes
    // 2C 01. A negative number is sign-extended by the cast, so a 32-bit -1 becomes four FF bytes.
    for (size_t i = 0; i < sizeof v; ++i)
      raw[i] = static_cast<unsigned char>(uint64_t(v) >> (8 * i));
    bytes(raw, sizeof raw);
  }
  QByteArray out;
};

class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in) {}
  bool bytes(void* data, size_t size) {
    // at_ is at most the size, so this subtraction cannot wrap, whereas at_ + size could. A failed
    // read moves nothing and leaves the target untouched.
    if (in_.size() - at_ < size) return false;
    in_.copy(static_cast<char*>(data), size, at_);
    at_ += size;
    return true;
  }
  template <typename Value>
  bool value(Value& v) {
    unsigned char raw[sizeof v];
    if (!bytes(raw, sizeof raw)) return false;
    uint64_t assembled = 0;
    for (size_t i = 0; i < sizeof v; ++i) assembled |= uint64_t(raw[i]) << (8 * i);
    // The cast restores the sign: four FF bytes assemble to 0xFFFFFFFF, which becomes -1 as
    // int32_t.
    v = static_cast<Value>(assembled);
    return true;
  }
  bool atEnd() const { return at_ == in_.size(); }

 private:
  // Only a reference is held, so the string must outlive the reader.
  const std::string& in_;
  size_t at_ = 0;
};

// Holds one module between reading and building. Inputs stay indexes here because the modules they
// refer to do not exist yet.
struct StoredModule {
  std::string className;
  HostModule names{};
  int32_t channels = 0;
  int32_t x = 0, y = 0;
  std::vector<uint8_t> data;
  int32_t inputs[DAQHOST_MODULE_INPUTS];
};

}  // namespace

QString Host::saveDocument(const QString& path) const {
  Writer w;
  w.bytes(kMagic, sizeof kMagic);
  w.value(uint32_t(modules_.size()));
  for (auto& module : modules_) {
    const std::string& name = module->moduleClass->name;
    w.value(uint16_t(name.size()));
    w.bytes(name.data(), name.size());
    w.bytes(module->record.name, sizeof module->record.name);
    w.bytes(module->record.description, sizeof module->record.description);
    w.value(module->record.channelCount);
    w.value(int32_t(module->position.x()));
    w.value(int32_t(module->position.y()));
    w.value(uint32_t(module->data.size()));
    w.bytes(module->data.data(), module->data.size());
    for (HostModule* input : module->record.inputs) {
      // Connections are pointers in memory and become positions in modules_ here. An empty input
      // matches no record and stays -1.
      int32_t index = -1;
      for (size_t i = 0; i < modules_.size(); ++i)
        if (&modules_[i]->record == input) index = static_cast<int32_t>(i);
      w.value(index);
    }
  }
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure at
  // any of these steps leaves an earlier document intact.
  if (!file.open(QIODevice::WriteOnly) || file.write(w.out) != w.out.size() || !file.commit())
    return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  return QString();
}

// Works in two passes: the first fills and checks the stored modules, the second rebuilds the
// worksheet from them. No module is current afterwards, since clearModules resets that and nothing
// here selects one.
QString Host::openDocument(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
  const std::string content = file.readAll().toStdString();
  Reader r(content);
  char magic[sizeof kMagic];
  uint32_t count = 0;
  QString damaged = QStringLiteral("%1 is not a host document or is damaged").arg(path);
  // The count is limited before it sizes the vector, so a damaged number cannot ask for a huge
  // allocation.
  if (!r.bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
      !r.value(count) || count > 10000)
    return damaged;
  // Everything is read and checked before the worksheet changes.
  std::vector<StoredModule> stored(count);
  for (StoredModule& s : stored) {
    uint16_t nameSize = 0;
    uint32_t dataSize = 0;
    if (!r.value(nameSize)) return damaged;
    s.className.resize(nameSize);
    // The operands run left to right and must keep the order of the file layout. The limit on
    // dataSize, 1 MiB as in registerModuleClass, is tested before the buffer is resized.
    if (!r.bytes(s.className.data(), nameSize) || !r.bytes(s.names.name, sizeof s.names.name) ||
        !r.bytes(s.names.description, sizeof s.names.description) || !r.value(s.channels) ||
        !r.value(s.x) || !r.value(s.y) || !r.value(dataSize) || dataSize > (1u << 20))
      return damaged;
    const auto onSheet = [](int32_t at) { return at >= 0 && at <= kMostModuleCoordinate; };
    if (!onSheet(s.x) || !onSheet(s.y))
      return QStringLiteral("%1: a module lies at (%2, %3), off the worksheet (0 to %4)")
          .arg(path)
          .arg(s.x)
          .arg(s.y)
          .arg(kMostModuleCoordinate);
    s.data.resize(dataSize);
    if (!r.bytes(s.data.data(), dataSize)) return damaged;
    // An input may name a module further on in the file, so it is checked against the total count
    // and not against the modules read so far. The linking loop below indexes modules_ relying on
    // this check.
    for (int32_t& input : s.inputs)
      if (!r.value(input) || input < -1 || input >= static_cast<int32_t>(count)) return damaged;
    ModuleClass* moduleClass = classByName(s.className);
    if (!moduleClass)
      return QStringLiteral("%1 needs the module class %2, which no loaded plug-in offers")
          .arg(path, QString::fromStdString(s.className));
    // The stored bytes later replace the record that addModule sized for the class, so both sizes
    // must agree.
    if (s.data.size() != static_cast<size_t>(moduleClass->record.dataRecordSize))
      return QStringLiteral("%1: a module of class %2 has a data record of %3 bytes, not %4")
          .arg(path, QString::fromStdString(s.className))
          .arg(s.data.size())
          .arg(moduleClass->record.dataRecordSize);
  }
  if (!r.atEnd()) return damaged;

  // From here on the old worksheet is gone, so no step below may fail with a message.
  clearModules();
  for (StoredModule& s : stored) {
    Module* module = addModule(classByName(s.className), QPoint(s.x, s.y));
    // The file's bytes need not contain a zero, so the last one is forced to end the text.
    s.names.name[sizeof s.names.name - 1] = '\0';
    s.names.description[sizeof s.names.description - 1] = '\0';
    std::memcpy(module->record.name, s.names.name, sizeof s.names.name);
    std::memcpy(module->record.description, s.names.description, sizeof s.names.description);
    module->record.channelCount = s.channels;
    module->data = s.data;
    // The assignment may move the vector's bytes, so the pointer that addModule set is taken
    // again.
    module->record.dataRecord = module->data.empty() ? nullptr : module->data.data();
  }
  // Linking needs a pass of its own: module 0 may take input from module 2, which did not exist
  // when module 0 was added. The indexes match because the worksheet was empty and addModule
  // appends.
  for (size_t i = 0; i < stored.size(); ++i)
    for (int n = 0; n < DAQHOST_MODULE_INPUTS; ++n)
      modules_[i]->record.inputs[n] =
          stored[i].inputs[n] >= 0 ? &modules_[static_cast<size_t>(stored[i].inputs[n])]->record
                                   : nullptr;
  if (onModulesChanged) onModulesChanged();
  // Messages go out once all records and connections are complete. A handler may add or delete
  // modules, which would upset a loop over modules_ itself, so the pointers are copied first.
  std::vector<Module*> loaded;
  for (auto& module : modules_) loaded.push_back(module.get());
  for (Module* module : loaded) sendModuleMessage(module, DAQHOST_MODULE_LOADED);
  return QString();
}

}  // namespace daqhost
