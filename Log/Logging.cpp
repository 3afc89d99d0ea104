/*
 * Keeps one process-wide spdlog logger over daily file sinks. AddDailyFileSink appends to a shared
 * sink list and sets the logger name, and CreateLogger then builds and registers a logger over
 * that list, so sinks must be added before it. InitLogging and InitLoggingBeside run both steps.
 * LogText, LogPrintf and LogLine all reach that logger and do nothing before it exists.
 */
#include "Log/Logging.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "Framework/StdoutLine.h"
#include "Platform/Windows.h"

namespace {

// Sinks added so far; CreateLogger copies them into the logger it builds, so a sink added later
// reaches only a logger created after it.
std::vector<std::shared_ptr<spdlog::sinks::sink>> sinkList;
std::string loggerName;
std::shared_ptr<spdlog::logger> processLogger;
char formatBuffer[kLogFormatBufferSize];
std::mutex formatMutex;

// Values outside 0..4 fall to debug rather than being rejected, so a bad level still writes its
// record.
spdlog::level::level_enum MapLevel(LogLevel level) {
  switch (level) {
    case kLogTrace: return spdlog::level::trace;
    case kLogDebug: return spdlog::level::debug;
    case kLogInfo: return spdlog::level::info;
    case kLogWarning: return spdlog::level::warn;
    case kLogError: return spdlog::level::err;
    default: return spdlog::level::debug;
  }
}

}  // namespace

void InitLogging() {
  AddDailyFileSink("Logs/log");
  CreateLogger();
}

std::string LocalLogFolder() {
  std::string folder;
  // Takes the first usable of three: a non-empty LOCALAPPDATA, an XDG_DATA_HOME starting with '/',
  // or HOME plus .local/share. With HOME=/home/u, the result starts /home/u/.local/share/.
  if (const char* local = std::getenv("LOCALAPPDATA"); local != nullptr && *local != '\0') {
    folder = local;
  } else if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    folder = data;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folder = std::string(home) + "/.local/share";
  } else {
    return std::string();
  }
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + "Zaza Zivezuva/";
}

std::string InitLoggingBeside(const std::string& folder) {
  std::string base = folder + "Logs/log";
  bool opened = AddDailyFileSink(base);
  if (!opened) {
    const std::string local = LocalLogFolder();
    if (!local.empty()) {
      std::error_code error;
      std::filesystem::create_directories(std::filesystem::u8path(local), error);
      base = local + "Logs/log";
      opened = AddDailyFileSink(base);
    }
  }
  CreateLogger();
  return opened ? base : std::string();
}

bool AddDailyFileSink(const std::string& base) {
  std::string::size_type slash = base.rfind('/');
  // For "C:/App/Logs/log" the directory is "C:/App/Logs"; a base without '/' is taken whole as the
  // directory.
  std::string directory = slash == std::string::npos ? base : base.substr(0, slash);

  // "Already exists" is fine only when what exists is a folder: a file named like it cannot hold
  // the log either.
  if (!CreateDirectoryA(directory.c_str(), nullptr) &&
      (GetLastError() != ERROR_ALREADY_EXISTS || !std::filesystem::is_directory(directory))) {
    PrintLine("Log initialization failed: can't create dir:" + directory);
    return false;
  }

  try {
    // Date-only names ("Logs/log_2019-07-08"), a new file at local midnight.
    auto sink = std::make_shared<spdlog::sinks::daily_file_sink_mt>(base, 0, 0);
    sinkList.push_back(sink);
    loggerName = base;
    return true;
  } catch (const spdlog::spdlog_ex& error) {
    // A file that cannot be opened (read-only folder, say): go on without a file sink.
    PrintLine("Log initialization failed: can't open log file:" + std::string(base) + " (" +
              error.what() + ")");
  }
  return false;
}

void CreateLogger() {
  // Registering a second logger under a name already taken throws, so the previous registration is
  // dropped before rebuilding.
  if (processLogger) spdlog::drop(processLogger->name());
  processLogger = std::make_shared<spdlog::logger>(loggerName, sinkList.begin(), sinkList.end());
  processLogger->set_formatter(std::make_unique<spdlog::pattern_formatter>(
      "[%Y-%m-%d %T.%e][%L] %v", spdlog::pattern_time_type::local, "\r\n"));
  // Trace is the lowest level, so every record is flushed as it is written.
  processLogger->flush_on(spdlog::level::trace);
  try {
    spdlog::register_logger(processLogger);
  } catch (const spdlog::spdlog_ex&) {
    // A logger without sinks has the empty name, which the library's default logger holds;
    // ours stays alive through processLogger all the same.
  }
}

std::shared_ptr<spdlog::logger> ProcessLogger() { return processLogger; }

void LogText(LogLevel level, const std::string& text) {
  if (!processLogger) return;
  processLogger->log(MapLevel(level), spdlog::string_view_t(text));
}

void LogPrintf(LogLevel level, const char* format, ...) {
  if (format == nullptr || *format == '\0') return;
  std::lock_guard<std::mutex> lock(formatMutex);
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf stops one byte short of kLogFormatBufferSize and terminates the text, so a longer
  // record is cut rather than overrunning the buffer.
  std::vsnprintf(formatBuffer, sizeof formatBuffer, format, arguments);
  va_end(arguments);
  LogText(level, std::string(formatBuffer));
}

LogLine::LogLine(LogLevel level, const char* sourceFile, int sourceLine)
    : level(level), sourceLine(sourceLine), sourceFile(sourceFile != nullptr ? sourceFile : "") {}

LogLine::~LogLine() {
  std::string message = text.str();
  // The message goes in as a %s argument, so percent signs in it are not read as format
  // directives.
  if (level >= kLogWarning) {
    LogPrintf(level, "[%s:%d] %s", sourceFile.c_str(), sourceLine, message.c_str());
  } else {
    LogText(level, message);
  }
}
