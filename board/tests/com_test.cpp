// The type library's binary form, where it is found, the per-user registry, and the COM server
// exports that need no library file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "bellmor.h"
#include "embedded_typelib.h"
#include "hresult.h"
#include "temp_folder.h"
#include "typelib_image.h"
#include "typelib_loader.h"
#include "typelib_registry.h"

namespace {

using namespace bellmor::com;

// The id is compared by its first field and its last byte, so both ends of the GUID have to
// survive the encoding.
void expectBellmorLib(const TypeLibAttributes& a) {
  EXPECT_EQ(a.name, "BELLMORLib");
  EXPECT_EQ(a.helpString, "BELLMOR 1.0 Type Library");
  EXPECT_EQ(a.major, 1);
  EXPECT_EQ(a.minor, 0);
  EXPECT_EQ(a.locale, 0x409u);
  EXPECT_EQ(a.systemKind, kSystemKindWin32);
  EXPECT_EQ(a.id.data1, kBellmorTypeLib.id.data1);
  EXPECT_EQ(a.id.data4[7], kBellmorTypeLib.id.data4[7]);
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before the caller goes on to load the path. An existing file is replaced.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, not a failure.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TypeLibImage, DecodesWhatItEncodesAndRefusesDamagedImages) {
  const std::vector<uint8_t> image = encodeTypeLib(kBellmorTypeLib);
  const auto decoded = decodeTypeLib(image);
  ASSERT_TRUE(decoded);
  expectBellmorLib(*decoded);

  // One byte too few and one byte too many must both be refused, so a decoder that ignores
  // trailing bytes does not pass.
  std::vector<uint8_t> truncated(image.begin(), image.end() - 1);
  std::vector<uint8_t> extended = image;
  extended.push_back(0);
  std::vector<uint8_t> wrongMagic = image;
  wrongMagic[0] = 'X';
  std::vector<uint8_t> wrongFormat = image;
  wrongFormat[4] = 2;
  std::vector<uint8_t> longName = image;
  // The image keeps its size here; only the byte at offset 6 changes, and that alone must make the
  // decoder refuse it.
  longName[6] = 0xFF;
  for (const auto& damaged :
       {truncated, extended, wrongMagic, wrongFormat, longName, std::vector<uint8_t>{}}) {
    EXPECT_FALSE(decodeTypeLib(damaged));
  }
}

TEST(TypeLibLoader, FindsTheEmbeddedCopyInTheLinkedFile) {
  // This test program carries the library's objects, and so the type library section.
  const auto loaded = loadTypeLib("/proc/self/exe");
  ASSERT_TRUE(loaded);
  // The path comes back as it was given, without the /proc link being resolved.
  EXPECT_EQ(loaded->path, "/proc/self/exe");
  expectBellmorLib(loaded->attributes);
}

TEST(TypeLibLoader, FallsBackToTheTlbFileBeside) {
  TempFolder folder;
  const std::string library = folder.path() + "/libBELLMOR.so";
  writeFile(library, {'n', 'o', 't', ' ', 'E', 'L', 'F'});
  // Neither source exists yet: the file's seven bytes are not an ELF image and no .tlb lies beside
  // it.
  EXPECT_FALSE(loadTypeLib(library));

  writeFile(folder.path() + "/libBELLMOR.tlb", encodeTypeLib(kBellmorTypeLib));
  const auto loaded = loadTypeLib(library);
  ASSERT_TRUE(loaded);
  // The reported path is that of the file that supplied the attributes, not that of the library
  // asked for.
  EXPECT_EQ(loaded->path, folder.path() + "/libBELLMOR.tlb");
  expectBellmorLib(loaded->attributes);

  // The fallback name follows the library's own name: missing.so leads to missing.tlb, so the
  // libBELLMOR.tlb in the same folder must not be picked up.
  EXPECT_FALSE(loadTypeLib(folder.path() + "/missing.so"));
}

TEST(TypeLibLoader, FallbackPathAndHelpFolder) {
  // Only an extension of the last path component is replaced. The dot in ".local" belongs to a
  // folder, so that path gets .tlb appended instead of being cut there.
  const std::pair<const char*, const char*> fallbacks[] = {
      {"/usr/lib/libBELLMOR.so", "/usr/lib/libBELLMOR.tlb"},
      {"/home/u/.local/lib/libBELLMOR", "/home/u/.local/lib/libBELLMOR.tlb"},
      {"c:\\bellmor\\BELLMOR.DLL", "c:\\bellmor\\BELLMOR.tlb"},
      {"BELLMOR", "BELLMOR.tlb"},
  };
  for (const auto& [library, tlb] : fallbacks) EXPECT_EQ(typeLibFallbackPath(library), tlb);

  // The folder keeps its closing separator, so a file name can be appended directly. A bare drive
  // prefix such as "c:" counts as a folder, and a plain file name gives an empty string.
  const std::pair<const char*, const char*> folders[] = {
      {"/usr/lib/libBELLMOR.so", "/usr/lib/"},
      {"c:\\bellmor\\BELLMOR.DLL", "c:\\bellmor\\"},
      {"c:BELLMOR.DLL", "c:"},
      {"BELLMOR.DLL", ""},
  };
  for (const auto& [library, folder] : folders) EXPECT_EQ(folderOf(library), folder);
}

// Points XDG_DATA_HOME into a temporary folder before each test, so the user's real registry is
// not touched and each test starts without a registry file.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (home_.path() + "/data").c_str(), 1);
    attributes_ = *decodeTypeLib(encodeTypeLib(kBellmorTypeLib));
  }
  // Spelled out by hand instead of calling registryFilePath(), so that a test can check that
  // function against it.
  std::string registryFile() const { return home_.path() + "/data/bellmor/typelibs"; }

  TempFolder home_;
  TypeLibAttributes attributes_;
};

TEST_F(RegistryTest, RegisteringTwiceKeepsOneEntryAndOtherLinesStay) {
  ASSERT_EQ(registryFilePath(), registryFile());
  EXPECT_EQ(registerTypeLib(attributes_, "/old/libBELLMOR.so", "/old/"), kOk);
  {
    // Opened for appending, because the entry just registered must still be there when the second
    // registration replaces it.
    std::ofstream append(registryFile(), std::ios::app);
    append << "a line of another tool\n";
  }
  EXPECT_EQ(registerTypeLib(attributes_, "/new dir/libBELLMOR.so", "/new dir/"), kOk);

  const auto entries = readRegistry();
  // Both registrations have the same key and differ only in path and help folder, so the second
  // replaces the first. The foreign line is not returned as an entry.
  ASSERT_EQ(entries.size(), 1u);
  // The key is id, version, locale and platform joined by tabs. The locale is in hexadecimal
  // without a prefix: 0x409 becomes 409.
  EXPECT_EQ(entries[0].key, "{6F1C2A4E-93B7-4D5A-8E21-B3C7D05A9F16}\t1.0\t409\twin32");
  EXPECT_EQ(entries[0].helpString, "BELLMOR 1.0 Type Library");
  EXPECT_EQ(entries[0].path, "/new dir/libBELLMOR.so");
  EXPECT_EQ(entries[0].helpFolder, "/new dir/");
  EXPECT_NE(readFile(registryFile()).find("a line of another tool\n"), std::string::npos);

  unregisterTypeLib(attributes_);
  EXPECT_TRUE(readRegistry().empty());
  // Removing the last entry leaves the file in place with the foreign line intact.
  EXPECT_EQ(readFile(registryFile()), "a line of another tool\n");
}

// Tabs separate the fields and newlines the entries, so a path holding either could not be read
// back. The refusal has to come before the file is created.
TEST_F(RegistryTest, RefusesPathsThatWouldBreakTheLineFormat) {
  EXPECT_EQ(registerTypeLib(attributes_, "/a\tb/lib.so", "/a\tb/"), kInvalidArgument);
  EXPECT_EQ(registerTypeLib(attributes_, "/a\nb/lib.so", "/a\nb/"), kInvalidArgument);
  EXPECT_FALSE(std::filesystem::exists(registryFile()));
}

TEST_F(RegistryTest, UnregisteringAnUnknownLibraryWritesNothing) {
  unregisterTypeLib(attributes_);
  EXPECT_FALSE(std::filesystem::exists(home_.path() + "/data"));
}

// A plain file in place of the folder makes the call fail for root too, which permission bits
// would not.
TEST_F(RegistryTest, UnwritableRegistryIsReported) {
  writeFile(home_.path() + "/data", {'x'});  // a file where the folder should be
  EXPECT_EQ(registerTypeLib(attributes_, "/lib.so", "/"), kRegistryAccess);
}

TEST(ComServer, DefinesNoClasses) {
  BELLMOR_GUID id{};
  EXPECT_EQ(DllGetClassObject(&id, &id, nullptr), kPointer);
  // Starts out non-null, so the check below proves that the failing call cleared it.
  void* object = &id;
  EXPECT_EQ(DllGetClassObject(&id, &id, &object), kClassNotAvailable);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(DllCanUnloadNow(), kOk);
}

}  // namespace
