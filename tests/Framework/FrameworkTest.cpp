/*
 * Checks the frame's hook tables, search-path list and environment lookup directly, then runs the
 * probe program built on the frame and compares what it prints. The hook tests share one table and
 * one call log at file scope, because hooks take no arguments, and each test resets both before
 * use. The search-path list lives in the process, so fixtures clear it around every test. The
 * process-entry tests set DAZI_ZAR_ADOR and ZAZA_PROBE_NO_MAIN before each run, and the child
 * inherits them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Framework/Application.h"
#include "tests/Support/Command.h"
#include "tests/Support/TempDir.h"

using testsupport::TempDir;

namespace {

std::vector<int> calls;
// Each instantiation records its own number, so the order of calls shows which registration ran.
template <int N>
void Hook() { calls.push_back(N); }

HookTable table;  // zero-initialised like the process tables

TEST(HookTable, StoresInRegistrationOrderOncePerFlagAndDropsThe513th) {
  table = HookTable{};
  calls.clear();
  // One flag more than the table holds, so the last registration has no slot left.
  unsigned char flags[kHookTableSize + 1] = {};
  RegisterHook(table, flags[0], Hook<0>);
  RegisterHook(table, flags[0], Hook<99>);  // same component again: ignored
  RegisterHook(table, flags[1], Hook<1>);
  // Slots 0 and 1 plus these fill the table exactly.
  for (int i = 2; i < kHookTableSize; ++i) RegisterHook(table, flags[i], Hook<2>);
  EXPECT_EQ(table.count, kHookTableSize);

  RegisterHook(table, flags[kHookTableSize], Hook<513>);
  EXPECT_EQ(table.count, kHookTableSize);
  EXPECT_EQ(flags[kHookTableSize], 1) << "a dropped registration still sets its flag";

  // calls[0] == 0 shows the repeated flag kept Hook<99> out of the table.
  RunHooks(table);
  ASSERT_EQ(calls.size(), static_cast<size_t>(kHookTableSize));
  EXPECT_EQ(calls[0], 0);
  EXPECT_EQ(calls[1], 1);
  EXPECT_EQ(calls.back(), 2);
}

unsigned char lateFlag;
// Adds a hook to the table while RunHooks walks it; the expected {1, 2} means RunHooks does not
// stop at the count it started with.
void RegistersLate() {
  calls.push_back(1);
  RegisterHook(table, lateFlag, Hook<2>);
}

TEST(HookTable, HookRegisteredWhileRunningRunsInTheSamePass) {
  table = HookTable{};
  calls.clear();
  lateFlag = 0;
  unsigned char flag = 0;
  RegisterHook(table, flag, RegistersLate);
  RunHooks(table);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

class SearchPath : public ::testing::Test {
 protected:
  // AddSearchPath keeps entries across calls, so clearing on both sides keeps each test
  // independent.
  void SetUp() override { ClearSearchPaths(); }
  void TearDown() override { ClearSearchPaths(); }
  TempDir dir;
};

TEST_F(SearchPath, DuplicatePrefixIsRefusedAndFirstPositionWins) {
  EXPECT_TRUE(AddSearchPath("a/"));
  EXPECT_TRUE(AddSearchPath("b/"));
  EXPECT_FALSE(AddSearchPath("a/"));
  EXPECT_TRUE(AddSearchPath("A/")) << "comparison is case-sensitive";
  EXPECT_EQ(*SearchPaths, (SearchPathList{"a/", "b/", "A/"}));
}

TEST_F(SearchPath, FindFileGluesPrefixesWithoutSeparatorAndTakesTheFirstReadable) {
  testsupport::WriteFile(dir.path() / "second" / "X.qml", "");
  std::filesystem::create_directories(dir.path() / "second");
  testsupport::WriteFile(dir.path() / "second" / "X.qml", "two");
  testsupport::WriteFile(dir.path() / "devX.qml", "glued");

  // Prefixes are joined to the name as plain strings, so any separator must already be part of the
  // prefix.
  std::string base = dir.path().string() + "/";
  AddSearchPath(base + "missing/");
  AddSearchPath(base + "dev");  // no trailing separator: glued to the name as it stands
  AddSearchPath(base + "second/");
  // missing/ has no X.qml, so "dev" glued to "X.qml" wins before second/, which also has one.
  EXPECT_EQ(FindFile("X.qml"), base + "devX.qml");
  EXPECT_EQ(FindFile("Y.qml"), "");
}

TEST_F(SearchPath, FindFileOverAnEmptyListIsEmpty) { EXPECT_EQ(FindFile("X.qml"), ""); }

TEST(EnvString, UnsetIsEmptyAndValuesAreCopiedUnchanged) {
  EXPECT_EQ(GetEnvString("ZAZA_SURELY_UNSET_VARIABLE"), "");
  testsupport::SetEnvironment("ZAZA_TEST_VALUE", " spaced/ ");
  EXPECT_EQ(GetEnvString("ZAZA_TEST_VALUE"), " spaced/ ");
}

// The process entry, seen from outside through a program built on the frame.
class ProcessEntry : public ::testing::Test {
 protected:
  // `override` null leaves DAZI_ZAR_ADOR unset.
  std::string Run(const char* override, bool withMain, int& status) {
    testsupport::SetEnvironment("DAZI_ZAR_ADOR", override);
    testsupport::SetEnvironment("ZAZA_PROBE_NO_MAIN", withMain ? nullptr : "1");
    // FRAME_PROBE_PATH must be a string literal, because it is joined to the quotes at compile
    // time.
    std::string command = "\"" FRAME_PROBE_PATH "\" one two";
    status = testsupport::RunCommand(command, dir.path() / "out.txt");
    return testsupport::ReadTextFile(dir.path() / "out.txt");
  }
  TempDir dir;
};

TEST_F(ProcessEntry, HooksRunInOrderAroundTheMainFunction) {
  int status = 0;
  std::string out = Run(nullptr, true, status);
  EXPECT_EQ(status, 7);
  // With no override the list is empty, so both bracket pairs are empty; FirstExit sees
  // SearchPaths null, so the paths are released before the exit hooks run.
  EXPECT_EQ(out,
            "start first\n"
            "start main\n"
            "start late\n"
            "main argc=3 [one] [two]\n"
            "search []\n"
            "found []\n"
            "exit first (paths released)\n"
            "exit main\n"
            "exit late\n");
}

TEST_F(ProcessEntry, OverridePrefixComesFirstAndIsGluedUnchanged) {
  testsupport::WriteFile(dir.path() / "devprobe.txt", "x");
  int status = 0;
  std::string prefix = dir.path().string() + "/dev";
  std::string out = Run(prefix.c_str(), true, status);
  EXPECT_EQ(status, 7);
  // The prefix ends in "dev" with no slash, so "probe.txt" joined to it names the devprobe.txt
  // written above.
  EXPECT_NE(out.find("search [" + prefix + "]\nfound [" + prefix + "probe.txt]\n"),
            std::string::npos)
      << out;
}

TEST_F(ProcessEntry, MissingMainFunctionEndsWithAClearLineAndNonZeroStatus) {
  int status = 0;
  std::string out = Run(nullptr, false, status);
  // ZAZA_PROBE_NO_MAIN keeps MainStart from calling SetMainFunction, yet the start and exit hooks
  // still run.
  EXPECT_EQ(status, kNoMainFunctionStatus);
  EXPECT_NE(out.find("No main function was registered"), std::string::npos) << out;
  EXPECT_NE(out.find("exit late"), std::string::npos) << "exit hooks still run";
}

}  // namespace
