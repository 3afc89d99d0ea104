// The install sequence: from the user's choice to the running product.
#include "Install/InstallSequence.h"

#include <QSharedMemory>
#include <QString>

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "Framework/InstallContract.h"
#include "Framework/ProgramFolder.h"
#include "Framework/StdoutLine.h"
#include "Install/InstallSettings.h"
#include "Install/InstallTransaction.h"
#include "Install/RegistryValues.h"
#include "Log/Logging.h"
#include "Platform/TextConvert.h"
#include "Platform/Windows.h"

namespace {

// Standard-output lines, GBK.
// "之前安装过:" (installed before:)
const char kInstalledBeforeLine[] = "\xD6\xAE\xC7\xB0\xB0\xB2\xD7\xB0\xB9\xFD:";
// "文件夹不存在" (folder does not exist)
const char kFolderMissingLine[] = "\xCE\xC4\xBC\xFE\xBC\xD0\xB2\xBB\xB4\xE6\xD4\xDA";
// "创建快捷方式" (create shortcuts)
const char kCreateShortcutsLine[] = "\xB4\xB4\xBD\xA8\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD";
// "需要创建快捷方式:" (shortcut needed:)
const char kShortcutNeededLine[] = "\xD0\xE8\xD2\xAA\xB4\xB4\xBD\xA8\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD:";
// "不需要创建快捷方式:" (no shortcut needed:)
const char kNoShortcutLine[] =
    "\xB2\xBB\xD0\xE8\xD2\xAA\xB4\xB4\xBD\xA8\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD:";
// "创建的快捷方式:" (created shortcut:)
const char kCreatedShortcutLine[] = "\xB4\xB4\xBD\xA8\xB5\xC4\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD:";

// Set by the first completed unpacking: the post-install step runs once per process.
bool installCompleted = false;

// A line for standard output and the log.
void Log(const std::string& line) {
  PrintLine(line);
  LogLine(kLogInfo, "Install\\InstallSequence", __LINE__) << line;
}

// A step of the installation, for the log only (standard output keeps its own lines).
void LogStep(const std::string& line) {
  LogLine(kLogInfo, "Install\\InstallSequence", __LINE__) << line;
}

// The package's whole path, for the user and the log.
std::string PackagePathForMessages() {
  std::error_code error;
  const std::filesystem::path path =
      std::filesystem::absolute(std::filesystem::u8path(ResourcePath(product::kPackagePath)), error);
  return error ? ResourcePath(product::kPackagePath) : path.lexically_normal().u8string();
}

// A running product holds its instance key; an installation then would replace files under it.
bool ProductIsRunning() {
  QSharedMemory instance;
  instance.setKey(QStringLiteral("ZazaZivezuva"));
  return instance.attach(QSharedMemory::ReadOnly);
}

std::string InDir(const std::string& dir, const char* name) {
  return dir + platform::kPathSeparator + name;
}

}  // namespace

void InstallSequence::Prepare() {
  InstallSettings& settings = GetInstallSettings();
  std::string previous;
  if (ReadRegistryValue(product::kRecordKeyPath, product::kInstallDirValue, previous)) {
    PrintLine(kInstalledBeforeLine + previous);
    settings.installDir = previous;
  }
}

ZlibHelper* InstallSequence::Start(const std::string& dir, std::function<void(double)> progress,
                                   std::string& failure) {
  failure.clear();
  if (ProductIsRunning()) {
    failure = "Zaza Zivezuva is running";
    return nullptr;
  }
  if (!DirectoryExists(dir)) PrintLine(kFolderMissingLine);
  GetInstallSettings().installDir = dir;
  LogStep("Installation started into " + dir + " (desktop shortcut: " +
          (GetInstallSettings().createDesktopIcon ? "yes" : "no") + ")");

  std::unique_ptr<ZlibHelper> helper;
  try {
    helper = std::make_unique<ZlibHelper>(ResourcePath(product::kPackagePath), dir);
  } catch (const std::exception& error) {
    PrintLine(std::string("exception:") + error.what());
    failure = error.what();
    return nullptr;
  }

  // The installation recorded before, removed once this one completes in another folder.
  const std::string& key = product::kRecordKeyPath;
  previousDir.clear();
  previousLinks.clear();
  std::string recorded;
  if (ReadRegistryValue(key, product::kInstallDirValue, recorded) && recorded != dir) {
    previousDir = recorded;
    std::string link;
    if (ReadRegistryValue(key, product::kDesktopLinkValue, link)) previousLinks.push_back(link);
    if (ReadRegistryValue(key, product::kStartMenuLinkValue, link)) previousLinks.push_back(link);
  }

  // The journal is written before the first change: the target's missing levels are its first
  // entries.
  journal = std::make_unique<InstallJournal>();
  if (InstallJournal::enabled()) {
    if (!journal->begin(std::filesystem::u8path(dir), PendingInstallPointer())) {
      failure = journal->failure();
      journal.reset();
      PrintLine("exception:" + failure);
      return nullptr;
    }
    helper->changeRecorder = journal.get();
  } else {
    MakeDirectory(dir);
  }
  helper->progressListener = std::move(progress);
  unpacker = std::move(helper);
  reachedEnd = false;
  running = true;
  return unpacker.get();
}

bool InstallSequence::Completed() { return installCompleted; }

void InstallSequence::Stop(bool byUser) {
  std::lock_guard<std::mutex> lock(questionMutex);
  if (unpacker != nullptr && running) {
    if (byUser) Log("The user stopped the installation");
    unpacker->cancelRequested = true;
  }
  asking = false;
  answered.notify_all();
}

bool InstallSequence::StopRequested() const {
  return unpacker != nullptr && unpacker->cancelRequested;
}

bool InstallSequence::BeginQuestion() {
  std::lock_guard<std::mutex> lock(questionMutex);
  if (unpacker == nullptr || !running) return false;
  asking = true;
  return true;
}

void InstallSequence::EndQuestion(bool stop) {
  if (stop) {
    Stop(true);
    return;
  }
  std::lock_guard<std::mutex> lock(questionMutex);
  asking = false;
  answered.notify_all();
}

bool InstallSequence::WaitForAnswer() {
  std::unique_lock<std::mutex> lock(questionMutex);
  answered.wait(lock, [this] { return !asking; });
  return StopRequested();
}

FailureReport InstallSequence::DescribeFailure(const std::string& message) const {
  FailureContext context;
  context.packagePath = PackagePathForMessages();
  context.installDir = GetInstallSettings().installDir;
  context.codecLibrary = ProgramFolder() + "7z.dll";
  if (unpacker != nullptr) context.currentItem = unpacker->currentItem();
  return ::DescribeFailure(message, context);
}

void InstallSequence::LogFailure(const std::string& message, const std::string& toldUser,
                                 const std::string& detail) {
  LogLine(kLogError, "Install\\InstallSequence", __LINE__)
      << "Installation failed: " << message << " | told the user: " << toldUser << " | "
      << detail;
}

void InstallSequence::Release() {
  unpacker.reset();
  journal.reset();
  running = false;
}

std::string InstallSequence::Unpack(ZlibHelper& helper) {
  std::string failure;
  LogStep("Unpacking " + helper.archivePath + " into " + helper.outputDir + ": " +
          std::to_string(helper.itemCount()) + " items, " + std::to_string(helper.total()) +
          " bytes");
  try {
    helper.unzip();
    LogStep("Unpacked " + std::to_string(helper.filesUnpacked()) + " files, " +
            std::to_string(helper.total()) + " bytes");
  } catch (const std::exception& error) {
    failure = error.what();
    PrintLine("exception:" + failure);
  } catch (...) {
    failure = "unknown error";
    PrintLine("exception:" + failure);
  }
  // The post-install step runs once every item is written and checked, never for a package
  // whose last item fails after its bytes were counted.
  if (failure.empty() && helper.cancelRequested) failure = "Cancelled";
  if (failure.empty() && !reachedEnd) {
    failure = "The package was not unpacked completely";
    PrintLine("exception:" + failure);
  }
  return failure;
}

void InstallSequence::NoteProgress(double ratio) {
  if (ratio != 1.0) return;
  PrintLine(kCreateShortcutsLine);
  // The post-install step follows when the unpacker has checked the last item.
  reachedEnd = true;
}

bool InstallSequence::ClaimCompletion() {
  if (installCompleted) {
    running = false;
    return false;
  }
  installCompleted = true;
  return true;
}

std::string InstallSequence::Complete() {
  const InstallSettings& settings = GetInstallSettings();
  const std::string installDir = settings.installDir;
  const std::string exe = InDir(installDir, product::kProgramFileName);
  std::string desktopLink;
  std::string startLink;
  std::string uninstallLink;
  InstallJournal* record = journal != nullptr && journal->active() ? journal.get() : nullptr;
  const std::string uninstaller = InDir(installDir, product::kUninstallerFileName);
  auto write = [](const char* name, const std::string& text) -> std::string {
    if (!WriteRegistryValue(product::kRecordKeyPath, name, text)) {
      return std::string("Cannot write the installation record (registry value ") + name + ")";
    }
    LogStep("Registry value " + product::kRecordKeyPath + "\\" + name + " = " + text);
    return std::string();
  };
  // A failed step leaves the claim: the installation is rolled back and may be tried again.
  auto fail = [](std::string failure) {
    installCompleted = false;
    return failure;
  };
  std::string failure;

  // Each link and value is journalled before any is written, and the journal synced once, so
  // that a failure or a crash takes them back too.
  if (record != nullptr) {
    std::vector<std::string> links;
    if (settings.createDesktopIcon) links.push_back(DesktopShortcutPath());
    links.push_back(StartMenuShortcutPath(product::kProductLinkName));
    links.push_back(StartMenuShortcutPath(product::kUninstallLinkName));
    for (const std::string& link : links) {
      if (!record->linkCreating(std::filesystem::u8path(link))) return fail(record->failure());
    }
    std::vector<const char*> names = {product::kInstallDirValue, product::kStartMenuLinkValue};
    if (settings.createDesktopIcon) names.push_back(product::kDesktopLinkValue);
    for (const char* name : names) {
      if (!record->registryValueWriting(platform::ToWide(product::kRecordKey),
                                        platform::ToWide(name))) {
        return fail(record->failure());
      }
    }
    if (!record->sync()) return fail(record->failure());
  }

  if (settings.createDesktopIcon) {
    PrintLine(kShortcutNeededLine);
    CreateDesktopShortcut(exe, desktopLink);
    failure = write(product::kDesktopLinkValue, desktopLink);
    if (!failure.empty()) return fail(failure);
  } else {
    PrintLine(kNoShortcutLine);
  }
  CreateStartMenuShortcut(exe, product::kProductLinkName, startLink);
  CreateStartMenuShortcut(uninstaller, product::kUninstallLinkName, uninstallLink);
  if (!desktopLink.empty()) LogStep("Shortcut " + desktopLink + " -> " + exe);
  LogStep("Shortcut " + startLink + " -> " + exe);
  LogStep("Shortcut " + uninstallLink + " -> " + uninstaller);
  PrintLine(std::string(kCreatedShortcutLine) + "Desktop:" + desktopLink);
  PrintLine(std::string(kCreatedShortcutLine) + "start:" + startLink);
  PrintLine(std::string(kCreatedShortcutLine) + "uninstall:" + uninstallLink);
  failure = write(product::kInstallDirValue, installDir);
  if (!failure.empty()) return fail(failure);
  failure = write(product::kStartMenuLinkValue, startLink);
  if (!failure.empty()) return fail(failure);
  {
    // A window closed at the very end still stops the installation: an open question is
    // answered first, and one asked from now on finds nothing left to stop.
    std::unique_lock<std::mutex> lock(questionMutex);
    answered.wait(lock, [this] { return !asking; });
    if (StopRequested()) return fail("Cancelled");
    running = false;
  }
  // Complete: the kept files and the journal go.
  if (record != nullptr) record->commit();
  if (!previousDir.empty()) {
    std::vector<std::string> lines;
    RemovePreviousInstallation(previousDir, previousLinks, lines);
    for (const std::string& line : lines) Log(line);
  }
  LogStep("Installation complete; starting " + exe);
  if (!LaunchProduct(exe, installDir)) LogStep("The product could not be started: " + exe);
  return std::string();
}

void InstallSequence::RollBack(const std::string& failure) {
  if (journal != nullptr && journal->active()) {
    Log("Rolling back the installation: " + failure);
    Log(journal->rollBack() ? "Rolled back: nothing was changed"
                            : "Rollback incomplete: " + journal->failure());
  }
  running = false;
}
