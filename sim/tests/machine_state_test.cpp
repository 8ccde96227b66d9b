// The counting driver's fault switches, the state folder (round trip, corrupt folder, reset) and
// the registration lock across processes.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "kpci_client.h"
#include "sim/card_kinds.h"
#include "sim/state_folder.h"

namespace {

namespace fs = std::filesystem;
using sim_test::request;

// A card kind whose state is a text that the test can change.
class NoteCard : public sim::Card {
 public:
  // The two ids must agree with the 11b0 0200 in the machine file lines that the tests write by
  // hand; a line with other ids counts as corrupt.
  explicit NoteCard(sim::PciLocation location) : Card(0x11B0, 0x0200, location) {
    sim::bellmor::configurePci(*this);
  }
  std::string kind() const override { return "note-test"; }
  std::string saveState() const override { return note; }
  // A text without the prefix is refused and the current note stays. The tests for corrupt state
  // rely on this with "not a note" and with an empty file.
  bool loadState(const std::string& state) override {
    if (state.rfind("note:", 0) != 0) return false;
    note = state;
    return true;
  }
  std::string note = "note:fresh";
};

// The variable exists for its initialiser, which registers the kind during static initialisation,
// before the tests open folders that name it. The factory ignores the card's origin.
[[maybe_unused]] const bool noteKind = [] {
  sim::registerCardKind(
      "note-test", [](const sim::PciLocation& l, sim::CardOrigin) -> std::unique_ptr<sim::Card> {
        return std::make_unique<NoteCard>(l);
      });
  return true;
}();

class StateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A sibling of the suite's state folder named after the running test, so tests do not share
    // files. The variable has to be set, because its value goes straight into a path.
    folder = fs::path(std::getenv("BELLMOR_SIM_STATE_DIR")).parent_path() /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run may have left, so each test begins with a missing folder.
    fs::remove_all(folder);
  }
  void TearDown() override {
    // Installed before the folder goes, so that the current machine is no longer one that belongs
    // to the deleted folder.
    sim::installDefaultMachine();
    fs::remove_all(folder);
  }
  static void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
  }
  // Empties the machine and adds one note card at 2:3.1; null when either step failed.
  static NoteCard* onlyNoteCard(sim::Machine& machine) {
    std::string error;
    // A new folder may already hold a default card when the bellmor kind is linked in, so the list
    // is emptied before the note card is added.
    if (!machine.replaceCards({}, &error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    // The machine takes ownership and hands back a plain pointer, valid as long as the machine
    // keeps the card. A refused add gives null, which the cast preserves.
    return static_cast<NoteCard*>(
        machine.addCard(std::make_unique<NoteCard>(sim::PciLocation{2, 3, 1})));
  }
  fs::path folder;
};

TEST(CountingDriver, AnswersUnderTheChosenNamesWithItsCount) {
  // A machine of its own, without a state folder. This test has no fixture, so it puts the default
  // machine back itself at the end.
  auto machine = std::make_shared<sim::Machine>();
  sim::installMachine(machine);
  auto openCounting = [](const char* name) {
    return platform_open_device(name, PLATFORM_ACCESS_NONE, PLATFORM_SHARE_NONE,
                                PLATFORM_CREATE_NEW, PLATFORM_FLAG_DELETE_ON_CLOSE);
  };
  EXPECT_EQ(openCounting(LATTIXDRV_VXD_DEVICE_NAME), PLATFORM_INVALID_HANDLE);  // absent

  sim::Faults faults;
  faults.countingDriverPresent = true;
  // With the plain names the driver answers to LATTIXDRV_DEVICE_NAME, and the VXD name stays
  // absent.
  faults.countingDriverNames = sim::CountingDriverNames::Plain;
  faults.countingDriverCount = 3;
  machine->setFaults(faults);
  EXPECT_EQ(openCounting(LATTIXDRV_VXD_DEVICE_NAME), PLATFORM_INVALID_HANDLE);
  // The right name with read access is still refused: the same open succeeds below with no access
  // requested.
  EXPECT_EQ(
      platform_open_device(LATTIXDRV_DEVICE_NAME, PLATFORM_GENERIC_READ,
                           PLATFORM_SHARE_NONE, PLATFORM_CREATE_NEW, PLATFORM_FLAG_DELETE_ON_CLOSE),
      PLATFORM_INVALID_HANDLE);
  PLATFORM_HANDLE device = openCounting(LATTIXDRV_DEVICE_NAME);
  ASSERT_NE(device, PLATFORM_INVALID_HANDLE);

  uint8_t block[24] = {};
  // Bytes 4 and 5 hold 0x11B0, low byte first. The driver writes its count into the same block at
  // offset 12.
  block[4] = 0xB0;
  block[5] = 0x11;
  uint8_t buffer[24] = {};
  const uint8_t* address = block;
  // The request buffer carries the address of the block and not the block itself, which is why the
  // count is read from block and not from buffer afterwards.
  std::memcpy(buffer, &address, sizeof address);
  uint32_t returned = 0;
  EXPECT_EQ(platform_device_io_control(device, LATTIXDRV_REQUEST_COUNT, buffer, 24, buffer, 24,
                                       &returned),
            1);
  uint32_t count = 0;
  std::memcpy(&count, block + 12, 4);
  EXPECT_EQ(count, 3u);
  // A length of 20 in place of 24 is refused with 0.
  EXPECT_EQ(platform_device_io_control(device, LATTIXDRV_REQUEST_COUNT, buffer, 20, buffer, 20,
                                       &returned),
            0);
  platform_close_device(device);
  // The refused opens are not counted, whereas the refused request is: two requests were sent and
  // one was answered.
  EXPECT_EQ(machine->openCount(LATTIXDRV_DEVICE_NAME), 1u);
  EXPECT_EQ(machine->requestCount(LATTIXDRV_REQUEST_COUNT), 2u);
  sim::installDefaultMachine();
}

TEST_F(StateFolderTest, MissingFolderStartsWithOneBellmorCardWhenThatKindIsKnown) {
  auto machine = sim::Machine::openStateFolder(folder);
  EXPECT_TRUE(machine->usable());
  EXPECT_TRUE(fs::exists(folder / "machine.txt"));
  // Whether the bellmor kind exists depends on what is linked into the test program, so the
  // expected number is decided at run time.
  const size_t expected = sim::isCardKind("bellmor") ? 1 : 0;
  ASSERT_EQ(machine->cards().size(), expected);
  if (expected == 1) {
    EXPECT_EQ(machine->cards()[0]->location(), sim::kDefaultCardLocation);
  }
}

TEST_F(StateFolderTest, CardsAndTheirStateSurviveAndRegistrationReloadsTheState) {
  {
    // The inner scope ends this machine before the folder is opened again, so what the second
    // machine knows must have come from the files.
    auto machine = sim::Machine::openStateFolder(folder);
    auto* card = onlyNoteCard(*machine);
    ASSERT_NE(card, nullptr);
    // A card of a kind the folder cannot create again is refused, and so is one whose state
    // cannot be written; neither reaches the machine file.
    EXPECT_EQ(machine->addCard(std::make_unique<sim::Card>(1, 2, sim::PciLocation{4, 0, 0})),
              nullptr);
    // A folder in the place of the state file makes writing that file fail.
    fs::create_directory(folder / "card-5-0-0.state");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(machine->addCard(std::make_unique<NoteCard>(sim::PciLocation{5, 0, 0})), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("card-5-0-0.state"), std::string::npos);
    EXPECT_EQ(machine->cards().size(), 1u);
    // Removed again, so the obstacle plays no part when the folder is reopened.
    fs::remove(folder / "card-5-0-0.state");
    card->note = "note:written";
    // Changing the note touches memory alone; persist() brings it to the state file.
    card->persist();
  }
  auto machine = sim::Machine::openStateFolder(folder);
  ASSERT_EQ(machine->cards().size(), 1u);
  auto* card = static_cast<NoteCard*>(machine->cards()[0]);
  EXPECT_EQ(card->location(), (sim::PciLocation{2, 3, 1}));
  EXPECT_EQ(card->note, "note:written");

  // Another process changes the card's state; registration reads it again, unregistration saves.
  writeText(folder / "card-2-3-1.state", "note:from elsewhere");
  sim::installMachine(machine);
  PLATFORM_HANDLE device = sim_test::openKpci();
  KpciRegistration record{};
  record.location = sim_test::toRecord(card->location());
  EXPECT_EQ(request(device, KPCI_REQUEST_REGISTER_CARD, record), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(card->note, "note:from elsewhere");
  card->note = "note:at unregister";
  EXPECT_EQ(request(device, KPCI_REQUEST_UNREGISTER_CARD, record), KPCI_STATUS_SUCCESS);
  platform_close_device(device);
  std::ifstream in(folder / "card-2-3-1.state");
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "note:at unregister");
}

// A session that changed nothing leaves the state file as it is; one that changed the card writes
// it.
TEST_F(StateFolderTest, UnregistrationWritesTheStateFileOnlyWhenTheStateChanged) {
  auto machine = sim::Machine::openStateFolder(folder);
  auto* card = onlyNoteCard(*machine);
  ASSERT_NE(card, nullptr);
  const fs::path stateFile = folder / "card-2-3-1.state";
  // Tells a rewritten file from an untouched one by its inode number: a write that replaces the
  // file with a new one changes the number even if the text is equal. 0 stands for a file that
  // cannot be examined, which is ruled out below.
  auto fileId = [&stateFile] {
    struct stat status {};
    return stat(stateFile.c_str(), &status) == 0 ? status.st_ino : ino_t{0};
  };
  const ino_t written = fileId();
  ASSERT_NE(written, ino_t{0});

  sim::installMachine(machine);
  PLATFORM_HANDLE device = sim_test::openKpci();
  KpciRegistration record{};
  record.location = sim_test::toRecord(card->location());
  ASSERT_EQ(request(device, KPCI_REQUEST_REGISTER_CARD, record), KPCI_STATUS_SUCCESS);
  ASSERT_EQ(request(device, KPCI_REQUEST_UNREGISTER_CARD, record), KPCI_STATUS_SUCCESS);
  // The same inode after a full session shows that unregistering did not replace the file.
  EXPECT_EQ(fileId(), written);

  ASSERT_EQ(request(device, KPCI_REQUEST_REGISTER_CARD, record), KPCI_STATUS_SUCCESS);
  card->note = "note:changed";
  ASSERT_EQ(request(device, KPCI_REQUEST_UNREGISTER_CARD, record), KPCI_STATUS_SUCCESS);
  platform_close_device(device);
  EXPECT_NE(fileId(), written);
  std::ifstream in(stateFile);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "note:changed");
}

// Two programs read the folder, then each adds a card: the second add would write its machine
// file over the first one's card, so it is refused with a message and the first card stays.
TEST_F(StateFolderTest, AddAfterAnotherProgramChangedTheFolderIsRefused) {
  auto first = sim::Machine::openStateFolder(folder);
  // Both machines must read the folder before either adds a card; that makes the second one's view
  // out of date.
  auto second = sim::Machine::openStateFolder(folder);
  ASSERT_NE(first->addCard(std::make_unique<NoteCard>(sim::PciLocation{3, 0, 0})), nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(second->addCard(std::make_unique<NoteCard>(sim::PciLocation{4, 0, 0})), nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("another program changed the cards"),
            std::string::npos);
  // The refusal must also leave no state file behind for the card that was not added.
  EXPECT_FALSE(fs::exists(folder / "card-4-0-0.state"));

  auto reread = sim::Machine::openStateFolder(folder);
  EXPECT_NE(reread->findCard({3, 0, 0}), nullptr);
  EXPECT_EQ(reread->findCard({4, 0, 0}), nullptr);
  // A machine read after the change adds its card. A reset replaces whatever is listed and
  // clears what a program that crashed in the middle of a write left behind.
  EXPECT_NE(reread->addCard(std::make_unique<NoteCard>(sim::PciLocation{4, 0, 0})), nullptr);
  writeText(folder / "card-3-0-0.state.tmp.999.0", "note:half");
  writeText(folder / (std::string(platform::kTemporaryPrefix) + "Ab3dE6gH9j"), "note:half");
  std::string error;
  // The out-of-date machine that was refused an add may still replace all cards, as a replacement
  // does not build on the old list.
  ASSERT_TRUE(second->replaceCards({}, &error)) << error;
  EXPECT_TRUE(sim::Machine::openStateFolder(folder)->cards().empty());
  EXPECT_FALSE(fs::exists(folder / "card-3-0-0.state.tmp.999.0"));
  EXPECT_FALSE(fs::exists(folder / (std::string(platform::kTemporaryPrefix) + "Ab3dE6gH9j")));
}

TEST_F(StateFolderTest, CorruptFolderGivesAMachineWithoutCardsUntilReset) {
  // One fault per entry: a location with two numbers where three are needed, an unknown kind, a
  // device id 0201 that differs from the card's 0200, and a sound line whose state file the card
  // refuses.
  const std::string corrupt[] = {"card note-test 11b0 0200 1 2\n", "card unknown 1 2 0 0 0\n",
                                 "card note-test 11b0 0201 0 1 0\n",
                                 "card note-test 11b0 0200 0 1 0\n"};
  for (const std::string& text : corrupt) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    writeText(folder / "machine.txt", text);
    writeText(folder / "card-0-1-0.state", "not a note");  // corrupt for the last case
    ::testing::internal::CaptureStderr();
    auto machine = sim::Machine::openStateFolder(folder);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(machine->usable()) << text;
    EXPECT_TRUE(machine->cards().empty()) << text;
    EXPECT_NE(message.find("unusable"), std::string::npos) << message;
    // One newline means one message line, so a corrupt folder is reported once and not once per
    // problem found.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;

    // The drivers answer as a machine without cards, and the folder is left as it was.
    sim::installMachine(machine);
    PLATFORM_HANDLE device = sim_test::openKpci();
    KpciScan scan{};
    scan.vendor_id = 0x11B0;
    scan.device_id = 0x0200;
    // The scan itself succeeds and finds nothing, although the ids match the card named in the
    // file.
    EXPECT_EQ(request(device, KPCI_REQUEST_PCI_SCAN, scan), KPCI_STATUS_SUCCESS);
    EXPECT_EQ(scan.count, 0u);
    platform_close_device(device);
    // An unusable machine refuses to add cards, so the damaged file cannot be overwritten by
    // accident; the comparison below confirms that its text is unchanged.
    EXPECT_EQ(machine->addCard(std::make_unique<NoteCard>(sim::PciLocation{0, 1, 0})), nullptr);
    std::ifstream in(folder / "machine.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              text);

    std::vector<std::unique_ptr<sim::Card>> cards;
    cards.push_back(std::make_unique<NoteCard>(sim::PciLocation{0, 1, 0}));
    std::string error;
    // Replacing the cards is the way out of the unusable state: it writes a new machine file,
    // which a second open then reads with one card.
    EXPECT_TRUE(machine->replaceCards(std::move(cards), &error)) << error;
    EXPECT_TRUE(machine->usable());
    EXPECT_EQ(sim::Machine::openStateFolder(folder)->cards().size(), 1u);
  }
}

// Damage that no text check sees: files that are folders, an emptied card state, a state folder
// that is a file. Each gives one message and a machine without cards, never an exception.
TEST_F(StateFolderTest, UnreadableFilesGiveOneMessageAndNoCards) {
  const struct {
    const char* name;
    // Damages a folder that was sound until then, so each case differs from a working one in a
    // single respect.
    std::function<void(const fs::path&)> damage;
  } cases[] = {
      {"machine file is a folder",
       [](const fs::path& f) {
         fs::remove(f / "machine.txt");
         fs::create_directory(f / "machine.txt");
       }},
      {"card state is a folder",
       [](const fs::path& f) {
         fs::remove(f / "card-0-1-0.state");
         fs::create_directory(f / "card-0-1-0.state");
       }},
      {"card state is empty", [](const fs::path& f) { writeText(f / "card-0-1-0.state", ""); }},
      {"state folder is a file",
       [](const fs::path& f) {
         fs::remove_all(f);
         writeText(f, "not a folder");
       }},
      {"new folder's card state cannot be written",
       [](const fs::path& f) {
         // Without machine.txt the folder counts as new and gets its default card. The folder
         // created here blocks that card's state file.
         fs::remove(f / "machine.txt");
         fs::remove(f / "card-0-10-0.state");
         fs::create_directory(f / "card-0-10-0.state");
       }},
  };
  for (const auto& c : cases) {
    // Built afresh for each case, because the damage stays on disk and one case even turns the
    // folder into a file.
    fs::remove_all(folder);
    fs::create_directories(folder);
    writeText(folder / "machine.txt", "card note-test 11b0 0200 0 1 0\n");
    writeText(folder / "card-0-1-0.state", "note:saved");
    c.damage(folder);
    ::testing::internal::CaptureStderr();
    auto machine = sim::Machine::openStateFolder(folder);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(machine->usable()) << c.name;
    EXPECT_TRUE(machine->cards().empty()) << c.name;
    EXPECT_NE(message.find("unusable"), std::string::npos) << c.name << ": " << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.name << ": " << message;
  }
  fs::remove_all(folder);
}

TEST_F(StateFolderTest, LockFileThatCannotBeOpenedRefusesWithAMessage) {
  {
    auto machine = sim::Machine::openStateFolder(folder);
    std::vector<std::unique_ptr<sim::Card>> cards;
    cards.push_back(std::make_unique<NoteCard>(sim::PciLocation{2, 3, 1}));
    std::string error;
    ASSERT_TRUE(machine->replaceCards(std::move(cards), &error)) << error;
  }
  fs::remove(folder / "card-2-3-1.lock");
  // A folder under the lock's name cannot be opened as a lock file. Registration must then be
  // refused, not go ahead without a lock.
  fs::create_directory(folder / "card-2-3-1.lock");
  auto machine = sim::Machine::openStateFolder(folder);
  sim::installMachine(machine);
  PLATFORM_HANDLE device = sim_test::openKpci();
  KpciRegistration record{};
  record.location = {2, 3, 1};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(request(device, KPCI_REQUEST_REGISTER_CARD, record), KPCI_STATUS_REFUSED);
  const std::string message = ::testing::internal::GetCapturedStderr();
  // The status is the same as for a card held elsewhere, so the message has to name the file that
  // caused it.
  EXPECT_NE(message.find("card-2-3-1.lock"), std::string::npos) << message;
  platform_close_device(device);
}

TEST_F(StateFolderTest, DefaultMachineFollowsTheEnvironmentVariable) {
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string saved = std::getenv("BELLMOR_SIM_STATE_DIR");
  setenv("BELLMOR_SIM_STATE_DIR", folder.c_str(), 1);
  EXPECT_EQ(sim::defaultStateFolder(), folder);
  std::string error;
  ASSERT_TRUE(sim::resetDefaultMachine(&error)) << error;
  EXPECT_TRUE(sim::addDefaultCard("note-test", {3, 0, 0}, &error)) << error;
  // The location 3:0.0 is taken by the card just added; the call after it fails because of the
  // unknown kind.
  EXPECT_FALSE(sim::addDefaultCard("note-test", {3, 0, 0}, &error));
  EXPECT_FALSE(sim::addDefaultCard("no-such-kind", {4, 0, 0}, &error));
  const auto cards = sim::listDefaultCards();
  ASSERT_FALSE(cards.empty());
  // The reset folder may begin with a default card, so the added one is looked for at the end of
  // the list.
  EXPECT_EQ(cards.back().kind, "note-test");
  EXPECT_EQ(sim::currentMachine()->stateFolder(), folder);
  // Restored before TearDown, which installs the default machine again and would otherwise follow
  // the variable to this test's folder.
  setenv("BELLMOR_SIM_STATE_DIR", saved.c_str(), 1);
}

TEST(DefaultStateFolder, EachVariableInTurnAndNeverTheWorkingDirectory) {
  const char* names[] = {"BELLMOR_SIM_STATE_DIR", "XDG_STATE_HOME", "HOME"};
  // An empty optional marks a variable that was not set, so it can be unset again at the end and
  // not left as an empty string.
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
  }
  // Without HOME the account's home folder counts; an account without one gets no folder at all.
  const passwd* account = getpwuid(getuid());
  const fs::path accountState =
      account ? fs::path(account->pw_dir) / ".local/state/bellmor-sim" : fs::path();
  // Each row drops one more variable, so the next one must decide. The first is used as it stands,
  // XDG_STATE_HOME gets /bellmor-sim appended, and HOME gets /.local/state/bellmor-sim.
  const struct {
    const char* state;
    const char* xdg;
    const char* home;
    fs::path expected;
  } cases[] = {
      {"/s", "/x", "/h", "/s"},
      {nullptr, "/x", "/h", "/x/bellmor-sim"},
      {nullptr, nullptr, "/h", "/h/.local/state/bellmor-sim"},
      {nullptr, nullptr, nullptr, accountState},
  };
  for (const auto& c : cases) {
    const char* values[] = {c.state, c.xdg, c.home};
    for (size_t i = 0; i < std::size(names); ++i) {
      // A null entry must really unset the variable, or a value from the surrounding environment
      // would decide the result.
      values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    }
    EXPECT_EQ(sim::defaultStateFolder(), c.expected);
  }
  for (size_t i = 0; i < std::size(names); ++i) {
    saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
  }
}

// Registers the card at 2:3.1 of the folder's machine in a fresh process; its exit status is 0
// when the registration succeeded, 1 when it was refused. With `hold` it keeps the card until a
// byte arrives on `release`.
pid_t registerInChild(const fs::path& folder, int ready, int release) {
  const pid_t pid = fork();
  // The parent returns here, with -1 if the fork failed; the rest runs in the child.
  if (pid != 0) return pid;
  auto machine = sim::Machine::openStateFolder(folder);
  sim::installMachine(machine);
  PLATFORM_HANDLE device = sim_test::openKpci();
  KpciRegistration record{};
  record.location = {2, 3, 1};
  const bool registered =
      request(device, KPCI_REQUEST_REGISTER_CARD, record) == KPCI_STATUS_SUCCESS;
  char byte = registered ? 'y' : 'n';
  // A negative descriptor skips its step, so a call with -1 twice registers and ends at once. Exit
  // status 2 keeps a pipe failure apart from a refused registration.
  if (ready >= 0 && write(ready, &byte, 1) != 1) _exit(2);
  if (release >= 0 && read(release, &byte, 1) != 1) _exit(2);
  // _exit ends the child here, without returning into the test and without destructors or an
  // unregister request, so the lock goes away with the process alone.
  _exit(registered ? 0 : 1);
}

// Waits for the child to end and reaps it. A child ended by a signal gives -1, which matches none
// of the statuses registerInChild uses.
int exitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(StateFolderTest, RegistrationLockHoldsAcrossProcessesAndEndsWithTheHolder) {
  {
    auto machine = sim::Machine::openStateFolder(folder);
    std::vector<std::unique_ptr<sim::Card>> cards;
    cards.push_back(std::make_unique<NoteCard>(sim::PciLocation{2, 3, 1}));
    std::string error;
    ASSERT_TRUE(machine->replaceCards(std::move(cards), &error)) << error;
  }
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = registerInChild(folder, ready[1], release[0]);
  char byte = 0;
  // Blocks until the child has tried to register, so the checks that follow run while the lock is
  // held.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');

  EXPECT_EQ(exitStatus(registerInChild(folder, -1, -1)), 1);  // refused while held
  auto machine = sim::Machine::openStateFolder(folder);       // this process too is refused
  sim::installMachine(machine);
  PLATFORM_HANDLE device = sim_test::openKpci();
  KpciRegistration record{};
  record.location = {2, 3, 1};
  EXPECT_EQ(request(device, KPCI_REQUEST_REGISTER_CARD, record), KPCI_STATUS_REFUSED);
  // Nor may this process rewrite the folder under the holder, which saves the card when done.
  std::string error;
  EXPECT_FALSE(machine->replaceCards({}, &error));
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  // A refused replacement must change neither the cards in memory nor the files on disk.
  EXPECT_EQ(machine->cards().size(), 1u);
  EXPECT_TRUE(fs::exists(folder / "card-2-3-1.state"));

  // The holder ends without unregistering; the kernel releases its lock.
  ASSERT_EQ(write(release[1], "x", 1), 1);
  // Waiting for the holder's end comes first: its lock is certain to be gone only once the process
  // has ended.
  EXPECT_EQ(exitStatus(holder), 0);
  EXPECT_EQ(exitStatus(registerInChild(folder, -1, -1)), 0);
  // The same machine and connection that were refused above now succeed, so the earlier refusal
  // left nothing behind in them.
  EXPECT_EQ(request(device, KPCI_REQUEST_REGISTER_CARD, record), KPCI_STATUS_SUCCESS);
  platform_close_device(device);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

}  // namespace
