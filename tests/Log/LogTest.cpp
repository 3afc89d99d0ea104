// Each test runs in a process of its own under CTest, so the process logger starts fresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include <spdlog/spdlog.h>

#include "Log/Logging.h"
#include "tests/Support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Gives "log_" plus the local year-month-day, with no extension: the daily file the logger writes
// under Logs.
std::string TodaysLogName() {
  std::time_t now = std::time(nullptr);
  // localtime returns a pointer to storage shared with later calls, so the result is copied at
  // once.
  std::tm local = *std::localtime(&now);
  char name[32];
  std::strftime(name, sizeof name, "log_%Y-%m-%d", &local);
  return name;
}

// Each test runs in a fresh temp folder that is also the working folder, so the relative Logs
// folder lands inside it.
class LogFile : public ::testing::Test {
 protected:
  LogFile() : cwd(dir.path()) {}
  std::string LogContent() { return ReadFile(dir.path() / "Logs" / TodaysLogName()); }
  // dir must stay declared before cwd. Members are built in declaration order and cwd reads
  // dir.path(); on teardown the working folder is restored before dir goes.
  TempDir dir;
  testsupport::ScopedCurrentDir cwd;
};

TEST_F(LogFile, DailyFileWithoutExtensionExistsAfterStartAndAppends) {
  fs::create_directory(dir.path() / "Logs");
  // A line written before start-up shows that InitLogging appends to the day's file rather than
  // truncating it.
  testsupport::WriteFile(dir.path() / "Logs" / TodaysLogName(), "earlier\r\n");
  InitLogging();
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "Logs" / TodaysLogName()));
  LogText(kLogInfo, "later");
  std::string content = LogContent();
  // rfind from position 0 checks that the content starts with the earlier line.
  EXPECT_EQ(content.rfind("earlier\r\n", 0), 0u) << content;
  EXPECT_NE(content.find("later"), std::string::npos);
}

TEST_F(LogFile, RecordsFollowThePatternWithLevelLettersAndPrefixFromWarningUp) {
  InitLogging();
  // Lowering the level to debug lets the debug record through while trace is still dropped.
  ProcessLogger()->set_level(spdlog::level::debug);
  LogLine(kLogTrace, "A\\Trace", 1) << "dropped at debug level";
  LogLine(kLogDebug, "A\\Debug", 2) << "debug " << 42;
  LogLine(kLogInfo, "A\\Info", 3) << "braces {} and 100% stay";
  LogLine(kLogWarning, "UI\\View\\Thing", 17) << "careful";
  LogLine(kLogError, "Install\\Step", 99) << "failed";
  // Level 7 is none of the named levels, and the expected output shows it written as D, with a
  // file:line prefix.
  LogLine(7, "Odd\\Level", 5) << "odd";

  std::string content = LogContent();
  const std::string stamp = R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\])";
  // Debug and info records carry no prefix, while warnings and errors do. Braces and % come out
  // literally.
  std::string expected = stamp + R"(\[D\] debug 42\r\n)" +
                         stamp + R"(\[I\] braces \{\} and 100% stay\r\n)" +
                         stamp + R"(\[W\] \[UI\\View\\Thing:17\] careful\r\n)" +
                         stamp + R"(\[E\] \[Install\\Step:99\] failed\r\n)" +
                         stamp + R"(\[D\] \[Odd\\Level:5\] odd\r\n)";
  EXPECT_TRUE(std::regex_match(content, std::regex(expected))) << content;
}

TEST_F(LogFile, WarningTextIsCutAtTheFormatBuffer) {
  InitLogging();
  // 100 bytes more than the buffer holds makes sure the text is cut.
  std::string huge(kLogFormatBufferSize + 100, 'x');
  LogLine(kLogWarning, "F", 1) << huge;
  std::string content = LogContent();
  // From body to the end of the file, minus the trailing CR LF (2 bytes), is the formatted record.
  std::string::size_type body = content.find("[F:1] ");
  ASSERT_NE(body, std::string::npos);
  // The formatted record ("[F:1] " + text) is cut one byte short of the buffer.
  EXPECT_EQ(content.size() - body - 2, kLogFormatBufferSize - 1);
}

// The last component is the file's base name, so the folder it needs is no/such, and that folder
// is what the message names.
TEST_F(LogFile, DirectoryWithMissingParentIsReported) {
  testing::internal::CaptureStdout();
  AddDailyFileSink("no/such/log");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Log initialization failed: can't create dir:no/such\n");
}

TEST_F(LogFile, UncreatableDirectoryIsReportedAndNothingIsLogged) {
  // A plain file named Logs takes the folder's place, so start-up reports the failure on stdout.
  testsupport::WriteFile(dir.path() / "Logs", "a file where the folder should be");
  testing::internal::CaptureStdout();
  InitLogging();
  LogText(kLogError, "goes nowhere");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Log initialization failed: can't create dir:Logs\n");
  // The file that blocked the folder is left untouched.
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "Logs"));
}

TEST_F(LogFile, UnopenableFileLeavesStartUpWithoutAFileSink) {
  // A folder where the day's file should be: it cannot be opened, whoever runs the test.
  fs::create_directories(dir.path() / "Logs" / TodaysLogName());
  testing::internal::CaptureStdout();
  InitLogging();
  LogText(kLogError, "goes nowhere");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Log initialization failed"), std::string::npos) << out;
  ASSERT_NE(ProcessLogger(), nullptr);
  // The logger exists but has no sinks, so the error record goes nowhere.
  EXPECT_TRUE(ProcessLogger()->sinks().empty());
}

// Only the third call writes a record, so the file holds exactly one newline.
TEST(LogPrintf, EmptyOrNullFormatWritesNothing) {
  TempDir dir;
  testsupport::ScopedCurrentDir cwd(dir.path());
  InitLogging();
  const char* empty = "";
  const char* none = nullptr;
  LogPrintf(kLogError, empty);
  LogPrintf(kLogError, none);
  LogPrintf(kLogError, "%d-%s", 5, "five");
  std::string content = ReadFile(dir.path() / "Logs" / TodaysLogName());
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1) << content;
  EXPECT_NE(content.find("[E] 5-five\r\n"), std::string::npos);
}

}  // namespace
