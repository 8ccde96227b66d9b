/*
 * Loads the plug-in library into a test host and checks what it looks up, registers and inserts,
 * and how far it gets when the host refuses something. A load that succeeds passes through the
 * name lookups, DefineDllModule, the variables, and then the menu popup and the module class. The
 * refusal tests pin that order by checking which later steps left no trace. Load answers 1 for
 * success and 0 for a refusal, and Finish undoes the window classes but not the menu.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "host_names.h"
#include "test_host.h"
#include "winui/qt.h"

namespace bellmor::plugin::testing {
namespace {

std::vector<std::string> AllLookups() {
  std::vector<std::string> lookups;
  // The order counts, since the tests compare this list with the host's log entry by entry:
  // variables first, then services.
  for (const HostVariableName& v : kHostVariableNames)
    lookups.push_back(std::string("variable ") + v.name);
  for (const char* s : kHostServiceNames) lookups.push_back(std::string("service ") + s);
  return lookups;
}

std::string MenuText(HMENU menu, int position) {
  char text[64] = "";
  // Looking up by position also reaches popups, which have no command number to search for. If the
  // lookup fails, the buffer's initial empty string is returned.
  GetMenuString(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

class BindingTest : public ::testing::Test {
 protected:
  int Load() { return m_host.Load(FERNHOOK_UNDER_TEST); }
  TestHost m_host;
};

TEST_F(BindingTest, BindsRegistersAndInsertsItsMenuAtPositionThree) {
  ASSERT_EQ(Load(), 1);
  EXPECT_EQ(m_host.lookups, AllLookups());
  EXPECT_EQ(m_host.ServiceCalls("DefineDllModule"), 1);
  const std::vector<std::pair<std::string, uint32_t>> expected = {
      {"fGlobalMilliSecondsPerSample", 8},
      {"uiGlobalBlockSize", 4},
      {"bAnimation", 4},
      {"bExperimentIsRunning", 4},
      {"bExperimentIsPaused", 4},
      {"dwExperimentStartTimeTicks", 4},
      {"BBoxModul", 4}};
  const auto& defined = m_host.host.registeredVariables();
  // The sizes have to agree before the loop indexes both lists with the same i.
  ASSERT_EQ(defined.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(defined[i].name, expected[i].first);
    EXPECT_EQ(defined[i].size, expected[i].second);
  }

  const HMENU menu = m_host.MainMenu();
  ASSERT_EQ(GetMenuItemCount(menu), 6);
  EXPECT_EQ(MenuText(menu, 2), "&Modules");
  EXPECT_EQ(MenuText(menu, 3), "&BELLMOR");
  EXPECT_EQ(MenuText(menu, 4), "&Window");  // what stood at 3 moved on
  const HMENU popup = GetSubMenu(menu, 3);
  ASSERT_EQ(GetMenuItemCount(popup), 1);
  // The popup's entry carries the same number as the class record's commandNumber below, so the
  // two have to change together.
  EXPECT_EQ(GetMenuItemID(popup, 0), 2950u);
  EXPECT_EQ(MenuText(popup, 0), "&BELLMOR Setup");

  const std::vector<ModuleClassRecord> classes = m_host.RegisteredClasses();
  ASSERT_EQ(classes.size(), 1u);
  // The reference points into the local vector, so record.instance can still be used after Finish.
  const ModuleClassRecord& record = classes[0];
  EXPECT_NE(record.instance, nullptr);
  EXPECT_STREQ(record.className, "BELLMOR");
  // A literal instead of a sizeof, so that a change in the data record's size shows up here.
  EXPECT_EQ(record.dataRecordSize, 564);
  EXPECT_EQ(record.inputCount, 4);
  EXPECT_EQ(record.outputCount, 4);
  EXPECT_EQ(record.commandNumber, 2950);
  EXPECT_STREQ(record.shortName, "BELLMOR");
  EXPECT_STREQ(record.longName, "BELLMOR");
  EXPECT_EQ(winui::qt::bitmapImage(record.smallBitmap).size(), QSize(24, 24));
  EXPECT_EQ(winui::qt::bitmapImage(record.bitmap).size(), QSize(62, 46));
  ASSERT_NE(record.checkProc, nullptr);
  EXPECT_EQ(record.checkProc(7), 1);
  EXPECT_TRUE(std::all_of(record.reserved104, record.reserved104 + sizeof record.reserved104,
                          [](uint8_t b) { return b == 0; }));
  // The OR of the three values is 0 only if each of them is 0.
  EXPECT_EQ(record.reserved48[0] | record.reserved48[1] | record.reserved48[2], 0u);

  WNDCLASS channel{}, lessMore{};
  ASSERT_TRUE(GetClassInfo(record.instance, "EVA:CONTROLKANAL", &channel));
  ASSERT_TRUE(GetClassInfo(record.instance, "EVA:CONTROLLESSMORE", &lessMore));
  // Windows sends double-click messages only to classes with CS_DBLCLKS; the channel buttons need
  // them, the less and more buttons do not.
  EXPECT_EQ(channel.style, static_cast<UINT>(CS_DBLCLKS));
  EXPECT_EQ(lessMore.style, 0u);
  EXPECT_EQ(channel.cbWndExtra, 2);
  EXPECT_EQ(lessMore.cbWndExtra, 2);
  EXPECT_EQ(channel.hbrBackground, GetStockObject(DKGRAY_BRUSH));
  EXPECT_EQ(channel.hCursor, LoadCursor(nullptr, IDC_ARROW));

  EXPECT_EQ(m_host.Finish(), 1);
  EXPECT_FALSE(GetClassInfo(record.instance, "EVA:CONTROLKANAL", &channel));
  EXPECT_FALSE(GetClassInfo(record.instance, "EVA:CONTROLLESSMORE", &lessMore));
  EXPECT_EQ(m_host.ServiceCalls("DeleteStackedObject"), 0);  // no dialog made a font
  EXPECT_EQ(GetMenuItemCount(menu), 6);                      // the popup stays
}

TEST_F(BindingTest, OptionalNamesMayBeMissingARequiredOneStopsTheLookups) {
  m_host.host.refuseName("wDateFormat");
  EXPECT_EQ(Load(), 1);
  m_host.Finish();

  TestHost host;
  // The refused name is itself logged as the twentieth lookup and nothing follows it, so a
  // required variable ends the search on the spot.
  host.host.refuseName("DateTrenn");
  EXPECT_EQ(host.Load(FERNHOOK_UNDER_TEST), 0);
  const std::vector<std::string> all = AllLookups();
  const std::vector<std::string> first20(all.begin(), all.begin() + 20);
  EXPECT_EQ(host.lookups, first20);
  EXPECT_EQ(host.lookups.back(), "variable DateTrenn");
  EXPECT_EQ(host.ServiceCalls("DefineDllModule"), 0);
}

TEST_F(BindingTest, EveryServiceIsRequired) {
  m_host.host.refuseName("RegisterMenuEntry");
  EXPECT_EQ(Load(), 0);
  // Here the log holds the full list, yet the load fails before DefineDllModule is called.
  EXPECT_EQ(m_host.lookups, AllLookups());
  EXPECT_EQ(m_host.ServiceCalls("DefineDllModule"), 0);
}

TEST_F(BindingTest, RefusalsByTheHostEndTheBindingWhereTheyHappen) {
  m_host.host.failService("DefineDllModule");
  EXPECT_EQ(Load(), 0);
  EXPECT_TRUE(m_host.host.registeredVariables().empty());
  m_host.Finish();

  TestHost host;
  host.host.refuseName("bAnimation");  // DefineDllVariable refuses it
  EXPECT_EQ(host.Load(FERNHOOK_UNDER_TEST), 0);
  // bAnimation is third in the order of registration, so two variables are already in. The menu
  // still has its five entries and no class is registered, because both come later.
  ASSERT_EQ(host.host.registeredVariables().size(), 2u);  // the two before stay registered
  EXPECT_EQ(GetMenuItemCount(host.MainMenu()), 5);
  EXPECT_TRUE(host.RegisteredClasses().empty());
}

}  // namespace
}  // namespace bellmor::plugin::testing
