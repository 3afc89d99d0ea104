/*
 * Tests process creation and a few process queries against the behaviour Windows shows. Most tests
 * start the probe program (PROBE_PROGRAM), which is expected to write its working directory and
 * then each argument, one per line, to the file named by PROBE_OUTPUT. SetUp points PROBE_OUTPUT
 * at a file in a fresh temporary folder before each test. Start launches a command line, and
 * Recorded waits for that file to have content and then splits it into lines. A test that runs the
 * probe twice removes the file in between, so Recorded waits for the second run and does not read
 * the first run's output.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Windows.h"
#include "tests/Support/Files.h"
#include "tests/Support/Lines.h"
#include "tests/Support/Polling.h"
#include "tests/Support/TempDir.h"
#include "tests/WineQuirks.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WaitFor;

// Widens one char at a time, so each byte becomes one wchar_t; the result matches the text only
// when the text is ASCII.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class Process : public ::testing::Test {
 protected:
  void SetUp() override {
    output_ = folder_.path() / "probe.txt";
    // The started process inherits this variable, because Start and the tests pass a null
    // environment to CreateProcessW.
    SetEnvironmentVariableW(L"PROBE_OUTPUT", output_.wstring().c_str());
  }

  // Starts a command line; the handles are closed unless the caller takes them.
  bool Start(std::wstring commandLine, DWORD flags = 0, const wchar_t* directory = nullptr,
             PROCESS_INFORMATION* taken = nullptr) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // commandLine is taken by value because CreateProcessW may write into the command line buffer
    // it is given; the caller's string is left as it was.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        directory, &startup, &process)) {
      return false;
    }
    // When `taken` is given, the caller owns both handles and must close them. Otherwise they are
    // closed here, and each close is checked.
    if (taken != nullptr) {
      *taken = process;
    } else {
      EXPECT_TRUE(CloseHandle(process.hThread));
      EXPECT_TRUE(CloseHandle(process.hProcess));
    }
    return true;
  }

  std::vector<std::string> Recorded() {
    // Under Wine a file another program has just renamed into place can read as empty for a
    // moment: wait for its content, not only its name.
    EXPECT_TRUE(WaitFor([&] { return !ReadFile(output_).empty(); })) << "the program never ran";
    return testsupport::SplitLines(ReadFile(output_));
  }

  // A copy of the probe at `path`.
  fs::path PlaceProbe(const fs::path& path) {
    fs::create_directories(path.parent_path());
    // overwrite_existing lets a test place a probe at a path that already holds one.
    fs::copy_file(PROBE_PROGRAM, path, fs::copy_options::overwrite_existing);
    return path;
  }

  TempDir folder_;
  fs::path output_;
};

// Traced through the runtime's rules: three backslashes before a quote give one backslash and a
// literal quote (a\"b). A doubled quote inside quotes gives one quote (x"y). Backslashes not
// followed by a quote stay as they are (c:\dir\). Two backslashes before the closing quote give
// one backslash (trail\).
TEST_F(Process, ArgumentsFollowTheRuntimeQuotingRules) {
  std::wstring line = L"\"" + Wide(PROBE_PROGRAM) +
                      L"\" plain \"two words\" a\\\\\\\"b \"x\"\"y\" c:\\dir\\ \"trail\\\\\"";
  ASSERT_TRUE(Start(line));
  // With no working directory given, the child inherits this process's, so that is the first line.
  std::vector<std::string> expected{fs::current_path().string(), "plain", "two words", "a\\\"b",
                                    "x\"y", "c:\\dir\\", "trail\\"};
  EXPECT_EQ(expected, Recorded());
}

TEST_F(Process, UnquotedPathWithBlanksIsResolvedByItsPrefixes) {
  // At first only the full path exists, so the prefix ending at "Zaza" (with ".exe" added) is
  // tried, not found, and the whole path runs with the single argument "first".
  fs::path program = PlaceProbe(folder_.path() / "Zaza Zivezuva" / "ZazaZivezuva.exe");
  ASSERT_TRUE(Start(program.wstring() + L" first"));
  EXPECT_EQ((std::vector<std::string>{fs::current_path().string(), "first"}), Recorded());

  // As on Windows, the shortest prefix naming a program wins, with ".exe" added to it.
  fs::remove(output_);
  PlaceProbe(folder_.path() / "Zaza.exe");
  ASSERT_TRUE(Start(program.wstring() + L" first"));
  // Built with the native separator, the same one program.wstring() put on the command line,
  // because this part becomes an argument once "Zaza.exe" matches.
  const std::string rest = (fs::path("Zivezuva") / "ZazaZivezuva.exe").string();
  EXPECT_EQ((std::vector<std::string>{fs::current_path().string(), rest, "first"}), Recorded());
}

// A program named as the application is started as it is: no blank-separated prefix of it or
// of the command line is tried, so a planted "Zaza.exe" beside a folder "Zaza Zivezuva" never
// runs instead. The command line only gives the arguments.
TEST_F(Process, ApplicationNameIsStartedWithoutTryingPrefixes) {
  fs::path product = PlaceProbe(folder_.path() / "Zaza Zivezuva" / "ZazaZivezuva.exe");
  PlaceProbe(folder_.path() / "Zaza.exe");
  // A file named "Zaza" with no extension is placed as well, so neither form of the prefix can be
  // what runs.
  PlaceProbe(folder_.path() / "Zaza");
  const std::wstring path = product.wstring();
  const std::string rest = (fs::path("Zivezuva") / "ZazaZivezuva.exe").string();
  // hasCommandLine separates passing a null command line from passing an empty one; the "none"
  // case passes null.
  struct Case {
    const char* name;
    std::wstring commandLine;
    bool hasCommandLine;
    std::vector<std::string> arguments;
  } cases[] = {
      {"quoted", L"\"" + path + L"\" first", true, {"first"}},
      {"unquoted", path + L" first", true, {rest, "first"}},
      {"none", L"", false, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(output_);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(path.c_str(), c.hasCommandLine ? c.commandLine.data() : nullptr,
                               nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &process))
        << GetLastError();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::vector<std::string> recorded = Recorded();
    ASSERT_FALSE(recorded.empty());
    // The first recorded line is the working directory; only the arguments after it are compared.
    EXPECT_EQ(c.arguments, std::vector<std::string>(recorded.begin() + 1, recorded.end()));
    // The probe is expected to write the path of the program that ran to the output file's name
    // with ".program" appended; that path is read as UTF-8.
    std::string ran = ReadFile(output_.string() + ".program");
    EXPECT_TRUE(fs::equivalent(fs::u8path(ran), product)) << ran;
  }
  // A name that is not a program file is not looked for elsewhere.
  std::wstring missing = (folder_.path() / "Zaza Zivezuva" / "Missing.exe").wstring();
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::wstring line = L"\"" + missing + L"\"";
  EXPECT_FALSE(CreateProcessW(missing.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(Process, WorkingDirectoryIsTheGivenOneAndMustExist) {
  fs::path work = folder_.path() / "work dir";
  fs::create_directories(work);
  std::wstring line = L"\"" + Wide(PROBE_PROGRAM) + L"\"";
  ASSERT_TRUE(Start(line, CREATE_NO_WINDOW, work.wstring().c_str()));
  // Compared in canonical form, the form the probe's first line is expected to have.
  EXPECT_EQ(fs::canonical(work).string(), Recorded().at(0));

  // GetLastError is read straight after the failing call, before anything else can change it. A
  // missing working directory gives ERROR_DIRECTORY.
  EXPECT_FALSE(Start(line, 0, (folder_.path() / "missing").wstring().c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_DIRECTORY), GetLastError());
  EXPECT_FALSE(Start(L"\"" + (folder_.path() / "no such program").wstring() + L"\" x"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(Process, SuspendedProgramRunsOnlyAfterResume) {
  std::wstring line = L"\"" + Wide(PROBE_PROGRAM) + L"\" resumed";
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(Start(line, CREATE_SUSPENDED, nullptr, &process));
  // The priority class can be changed while the process is still suspended.
  EXPECT_TRUE(SetPriorityClass(process.hProcess, IDLE_PRIORITY_CLASS));
  EXPECT_EQ(static_cast<DWORD>(IDLE_PRIORITY_CLASS), GetPriorityClass(process.hProcess));
  // The pause gives a probe that wrongly ran early time to write its output; no output file must
  // exist.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(output_));
  // ResumeThread returns the previous suspend count, which is 1 for a thread created suspended;
  // after this call the thread runs.
  EXPECT_EQ(1u, ResumeThread(process.hThread));
  EXPECT_EQ((std::vector<std::string>{fs::current_path().string(), "resumed"}), Recorded());
  EXPECT_TRUE(CloseHandle(process.hThread));
  EXPECT_TRUE(CloseHandle(process.hProcess));
  // Closing a handle a second time fails and sets ERROR_INVALID_HANDLE.
  EXPECT_FALSE(CloseHandle(process.hProcess));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(Process, EnvironmentModuleAndShortPathQueries) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"ZazaProbeVariable", L"value"));
  wchar_t buffer[MAX_PATH] = {};
  // Variable names are looked up ignoring case. The length returned on success counts five
  // characters without the NUL.
  EXPECT_EQ(5u, GetEnvironmentVariableW(L"ZAZAPROBEVARIABLE", buffer, MAX_PATH));
  EXPECT_STREQ(L"value", buffer);
  // When the buffer is too small, the call returns the size it needs including the NUL: 5 + 1 = 6.
  EXPECT_EQ(6u, GetEnvironmentVariableW(L"ZazaProbeVariable", buffer, 3));
  ASSERT_TRUE(SetEnvironmentVariableW(L"ZazaProbeVariable", nullptr));
  EXPECT_EQ(0u, GetEnvironmentVariableW(L"ZazaProbeVariable", buffer, MAX_PATH));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND), GetLastError());

  DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_TRUE(fs::equivalent(fs::path(buffer), fs::path(testing::internal::GetArgvs()[0])));
  wchar_t small[4] = {};
  // A truncated module name returns the buffer size, here 4, and sets ERROR_INSUFFICIENT_BUFFER.
  // Where the quirk does not apply, the last slot holds a NUL.
  EXPECT_EQ(4u, GetModuleFileNameW(nullptr, small, 4));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  if (!winequirks::TruncatedModuleNameHasNoNul()) {
    EXPECT_EQ(L'\0', small[3]);
  }

  // Converted in place, as the uninstaller does.
  DWORD shortLength = GetShortPathNameW(buffer, buffer, MAX_PATH);
  EXPECT_GT(shortLength, 0u);
  EXPECT_LT(shortLength, static_cast<DWORD>(MAX_PATH));
  EXPECT_EQ(0u, GetShortPathNameW((folder_.path() / "missing").wstring().c_str(), buffer, MAX_PATH));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(Process, MessageBoxWithoutDisplayAnswersNoOnStandardError) {
  // With DISPLAY removed no window can open, so the answer is expected on standard error.
  SetEnvironmentVariableW(L"DISPLAY", nullptr);
  testing::internal::CaptureStderr();
  int answer = MessageBoxA(nullptr, "Zaza Zivezuva is running.", "Installed Failed",
                           MB_YESNO | MB_ICONERROR | MB_TASKMODAL);
  std::string printed = testing::internal::GetCapturedStderr();
  // Under this quirk the call returns -1 at once, and the standard error checks are skipped.
  if (winequirks::MessageBoxWithoutDisplayFailsAtOnce()) {
    EXPECT_EQ(-1, answer);
    return;
  }
  EXPECT_EQ(IDNO, answer);
  EXPECT_NE(std::string::npos, printed.find("Installed Failed"));
  EXPECT_NE(std::string::npos, printed.find("Zaza Zivezuva is running."));
}

}  // namespace
