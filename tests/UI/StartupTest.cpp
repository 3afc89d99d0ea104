// The installer's start-up as a whole, in processes of its own: the running-instance check, the
// normal start, and start-up without its window documents.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Paths.h"
#include "tests/Support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

void EnsureCoreApplication() {
  static int argc = 1;
  static char name[] = "startup_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* application = new QCoreApplication(argc, argv);
  (void)application;
}

fs::path SourceResources() {
  const char* source = std::getenv("ZAZA_SOURCE_DIR");
  return fs::path(source != nullptr ? source : ".") / "Resources";
}

struct ProcessResult {
  int exitCode = 0;
  std::string output;
};

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureCoreApplication();
    fs::create_directory(runtime.path() / "tmp");
    environment = QProcessEnvironment::systemEnvironment();
    // The shared-memory key is made from a file in the temporary folder: a folder of our own
    // keeps concurrent runs apart.
    environment.insert("TMPDIR", QString::fromStdString((runtime.path() / "tmp").string()));
    environment.insert("LC_ALL", "en_US.UTF-8");
    environment.remove("DAZI_ZAR_ADOR");
    // Full allocation stacks, so the sanitizer's suppressions can tell the offscreen platform
    // plugin's own leaks from the program's (no effect without the sanitizer).
    const QString asan = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS",
                       (asan.isEmpty() ? QString() : asan + ":") + "fast_unwind_on_malloc=0");
  }

  ProcessResult Start(const std::string& program, const fs::path& workingDir) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(workingDir.string()));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(program), QStringList());
    EXPECT_TRUE(process.waitForFinished(60000)) << program;
    ProcessResult run;
    run.exitCode = process.exitCode();
    // Text-mode output ends its lines with CR LF on Windows.
    run.output = process.readAll().replace("\r\n", "\n").toStdString();
    return run;
  }

  // A working folder holding a copy of the product's Resources (no links on Windows).
  fs::path ProductFolder() {
    fs::copy(SourceResources(), work.path() / "Resources", fs::copy_options::recursive);
    return work.path();
  }

  TempDir runtime;
  TempDir work;
  QProcessEnvironment environment;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TEST_F(Startup, RunningProductGetsTheAlertAndNoWindow) {
  QProcess holder;
  holder.setProcessEnvironment(environment);
  holder.start(QString::fromLatin1(SHARED_MEMORY_HOLDER_PATH), QStringList());
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  ASSERT_EQ(holder.readLine().trimmed().toStdString(), "ready");

  const ProcessResult run = Start(INSTALLER_PROBE_PATH, ProductFolder());
  EXPECT_EQ(static_cast<unsigned char>(run.exitCode), static_cast<unsigned char>(-1))
      << run.output;
  EXPECT_TRUE(Contains(run.output,
                       "alert:ZazaZivezuva|Zaza Zivezuva is running. Please close it and try "
                       "again.|OK|Cancel\n"))
      << run.output;
  EXPECT_FALSE(Contains(run.output, "shown:QuickInstallWndView")) << run.output;
  EXPECT_FALSE(Contains(run.output, "shown:CustomInstalWndView")) << run.output;

  holder.closeWriteChannel();
  EXPECT_TRUE(holder.waitForFinished(10000));
  EXPECT_EQ(holder.exitCode(), 0);
}

TEST_F(Startup, WithoutRunningProductOnlyTheQuickWindowShowsAndClosingItEnds) {
  const fs::path folder = ProductFolder();
  const ProcessResult run = Start(INSTALLER_PROBE_PATH, folder);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The components registered in the order the installer's main translation unit names them.
  EXPECT_TRUE(Contains(run.output,
                       "hooks:SearchPaths LocaleTables ViewTimer QuickInstallWnd CustomInstalWnd "
                       "InstallerApp \n"))
      << run.output;
  EXPECT_TRUE(Contains(run.output, "shown:QuickInstallWndView\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "visible:QuickInstallWndView \n")) << run.output;
  EXPECT_FALSE(Contains(run.output, "shown:CustomInstalWndView")) << run.output;
  EXPECT_FALSE(Contains(run.output, "alert:")) << run.output;
  EXPECT_TRUE(fs::is_directory(folder / "Logs"));
}

TEST_F(Startup, MissingOrBrokenWindowDocumentEndsWithAMessage) {
  const std::string installer = INSTALLER_PROBE_PATH;
  fs::create_directories(work.path() / "Resources" / "QML");

  ProcessResult run = Start(installer, work.path());
  EXPECT_EQ(run.exitCode, 2) << run.output;
  // The message names the folder it looked in.
  const char separator = platform::kPathSeparator;
  const std::string lookedIn = " (looked in " + fs::canonical(work.path()).string() + separator +
                               "Resources" + separator + "QML" + separator + ")";
  const std::string both =
      "The installer cannot start: window document missing or broken: QuickInstallWndView.qml "
      "CustomInstalWndView.qml" + lookedIn;
  EXPECT_TRUE(Contains(run.output, both + "\n")) << run.output;
  // The user sees it too.
  EXPECT_TRUE(Contains(run.output, "alert:ZazaZivezuva|" + both +
                                       "\nPlease download the installer again.|OK\n"))
      << run.output;
  EXPECT_FALSE(Contains(run.output, "shown:QuickInstallWndView")) << run.output;

  fs::copy(SourceResources() / "QML", work.path() / "Resources" / "QML",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  WriteFile(work.path() / "Resources" / "QML" / "CustomInstalWndView.qml",
            "import QtQuick 2.15\nimport QtQuick.Window 2.15\nWindow { objectName: \n");
  run = Start(installer, work.path());
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_TRUE(Contains(run.output,
                       "window document missing or broken: CustomInstalWndView.qml" + lookedIn + "\n"))
      << run.output;

  std::string log;
  for (const auto& entry : fs::directory_iterator(work.path() / "Logs")) log += ReadFile(entry.path());
  EXPECT_TRUE(Contains(log, "[E] [App\\InstallerMain:")) << log;
}

// The compiled window documents are kept in the user's cache; a later start must be able to use
// them, not compile everything again (which doubles the time to the first window).
TEST_F(Startup, SecondStartUsesTheCompiledWindowDocuments) {
  const fs::path folder = ProductFolder();
  environment.insert("XDG_CACHE_HOME", QString::fromStdString((runtime.path() / "cache").string()));
  environment.insert("QT_LOGGING_RULES", "qt.qml.diskcache.debug=true");

  const ProcessResult first = Start(INSTALLER_PROBE_PATH, folder);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_TRUE(Contains(first.output, "qt.qml.diskcache")) << "nothing was cached:\n"
                                                          << first.output;

  const ProcessResult second = Start(INSTALLER_PROBE_PATH, folder);
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_FALSE(Contains(second.output, "qt.qml.diskcache")) << second.output;
}

// Started from a shortcut or a terminal in any other folder, the installer uses what lies beside
// it, and writes its log there; the folder it was started in stays untouched. When the log cannot
// be written there (here a file stands where its folder would go, which stops root too), it goes
// to the user's local application data folder.
TEST_F(Startup, StartsFromAnyWorkingFolderWithTheResourcesBesideTheProgram) {
  const fs::path program = work.path() / "Zaza Installer \xC3\xBC";  // a non-ASCII folder
  fs::create_directories(program);
  fs::copy_file(INSTALLER_PROBE_PATH, program / "installer");
  fs::permissions(program / "installer", fs::perms::owner_all);
  fs::create_directory_symlink(SourceResources(), program / "Resources");
  const fs::path elsewhere = work.path() / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path home = work.path() / "home";
  environment.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));

  struct Case {
    const char* name;
    bool blocked;
    fs::path logFolder;
  } cases[] = {
      {"log beside the program", false, program / "Logs"},
      {"log folder blocked", true, home / "data/Zaza Zivezuva/Logs"},
  };
  for (const Case& c : cases) {
    fs::remove_all(program / "Logs");
    if (c.blocked) WriteFile(program / "Logs", "not a folder");
    const ProcessResult run = Start((program / "installer").string(), elsewhere);
    EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
    EXPECT_TRUE(Contains(run.output, "shown:QuickInstallWndView\n")) << c.name << run.output;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << c.name << ": the working folder stays untouched";
    std::string log;
    if (fs::is_directory(c.logFolder)) {
      for (const auto& entry : fs::directory_iterator(c.logFolder)) log += ReadFile(entry.path());
    }
    EXPECT_TRUE(Contains(log, "Installer started: program folder '" + program.string() + "/'"))
        << c.name << "\n" << log;
  }
}
