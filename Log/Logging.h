// The installer's daily log: Logs/log_YYYY-MM-DD, one flushed record per statement.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
}  // namespace spdlog

// The program's own level numbers; anything outside 0..4 is written at debug.
using LogLevel = int32_t;
constexpr LogLevel kLogTrace = 0;
constexpr LogLevel kLogDebug = 1;
constexpr LogLevel kLogInfo = 2;
constexpr LogLevel kLogWarning = 3;
constexpr LogLevel kLogError = 4;

// Size of the shared buffer LogPrintf formats into (the record is cut one byte short of it).
constexpr size_t kLogFormatBufferSize = 1048576;

// AddDailyFileSink("Logs/log"), then CreateLogger().
void InitLogging();

// The installer's log: "<folder>Logs/log" (folder with a trailing separator, UTF-8; empty for the
// working folder), or, when that cannot be written, "Logs/log" in the user's local application
// data folder ("Zaza Zivezuva" under %LOCALAPPDATA%, $XDG_DATA_HOME or ~/.local/share); then
// CreateLogger(). Returns the base path in use, empty when neither could be opened.
std::string InitLoggingBeside(const std::string& folder);

// "<local application data>/Zaza Zivezuva/" with a trailing separator.
std::string LocalLogFolder();

// Creates the directory part of `base` (one level) and a daily file sink for it. Reports a
// directory it cannot create on standard output and adds no sink then; a file it cannot open
// likewise leaves the sink list as it was. True when the sink was added.
bool AddDailyFileSink(const std::string& base);

// Builds the process logger over the sinks added so far, with the record pattern, flush on every
// record, and registers it.
void CreateLogger();

// The process logger, null before CreateLogger.
std::shared_ptr<spdlog::logger> ProcessLogger();

// Hands `text` to the logger unchanged (no format processing).
void LogText(LogLevel level, const std::string& text);

// printf-style formatting into the shared buffer (under a lock: the install worker logs too),
// then LogText. Nothing for a null or empty format.
void LogPrintf(LogLevel level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// One log statement: streamed operands, emitted when the statement ends. Warning and error
// records start with "[file:line] ".
class LogLine {
 public:
  LogLine(LogLevel level, const char* sourceFile, int sourceLine);
  ~LogLine();
  LogLine(const LogLine&) = delete;
  LogLine& operator=(const LogLine&) = delete;

  template <typename T>
  LogLine& operator<<(const T& value) {
    text << value;
    return *this;
  }

 private:
  LogLevel level;
  std::ostringstream text;
  int sourceLine;
  std::string sourceFile;
};

// LOG_LINE(kLogInfo, "UI\\View\\BaseWndView") << "text";
#define LOG_LINE(level, sourceFile) LogLine((level), (sourceFile), __LINE__)
