/*
 * Implements MessageBoxA by running an external dialog when DISPLAY is set. It uses zenity for
 * boxes of at most two buttons, then xmessage, whose exit status names the pressed button. When
 * neither gives an answer, caption and text go to standard error and the declining button's answer
 * is returned. MessageBoxW converts both texts to UTF-8 and calls MessageBoxA.
 */
#include "Platform/Unix/User.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Unix/CommandLine.h"
#include "Platform/Unix/Nls.h"

extern char** environ;

namespace {

struct Button {
  const char* label;
  int answer;
};

// The buttons of a box style, the declining answer last.
std::vector<Button> ButtonsOf(UINT type) {
  // Only the low four bits choose the buttons, and an unknown style gets a single OK.
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"Retry", IDRETRY}, {"Ignore", IDIGNORE}, {"Abort", IDABORT}};
    case MB_YESNOCANCEL: return {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO: return {{"Yes", IDYES}, {"No", IDNO}};
    case MB_RETRYCANCEL: return {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    default: return {{"OK", IDOK}};
  }
}

// Returns the folder joined directly to the name for the first PATH folder where it is executable;
// empty when none.
std::string FindProgram(const char* name) {
  for (const std::string& folder : platform::PathFolders()) {
    if (::access((folder + name).c_str(), X_OK) == 0) return folder + name;
  }
  return std::string();
}

// Runs a dialog program and returns its exit status, or -1 when it could not run.
int RunDialog(const std::string& program, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  std::string body = text != nullptr ? text : "";
  std::string title = caption != nullptr ? caption : "Error";
  std::vector<Button> buttons = ButtonsOf(type);
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') {
    std::string zenity = FindProgram("zenity");
    // zenity's question box has just two buttons, so three-button styles go straight to xmessage.
    if (!zenity.empty() && buttons.size() <= 2) {
      std::vector<std::string> arguments{"--title=" + title, "--text=" + body, "--no-markup"};
      if (buttons.size() == 1) {
        arguments.insert(arguments.begin(), (type & 0xF0) == MB_ICONERROR ? "--error" : "--info");
      } else {
        arguments.insert(arguments.begin(), "--question");
        arguments.push_back(std::string("--ok-label=") + buttons[0].label);
        arguments.push_back(std::string("--cancel-label=") + buttons[1].label);
      }
      int status = RunDialog(zenity, arguments);
      // zenity exits 0 for the OK label and 1 for cancel; any other status falls through to
      // xmessage.
      if (status == 0) return buttons[0].answer;
      if (status == 1) return buttons.back().answer;
    }
    std::string xmessage = FindProgram("xmessage");
    if (!xmessage.empty()) {
      // xmessage exits with the value of the pressed button.
      std::string buttonList;
      for (const Button& b : buttons) {
        // Each button becomes label:100+answer, as in "Yes:106,No:107", so an exit status of 106
        // returns IDYES (6).
        buttonList += (buttonList.empty() ? "" : ",") + std::string(b.label) + ":" +
                      std::to_string(100 + b.answer);
      }
      int status = RunDialog(xmessage, {"-center", "-title", title, "-buttons", buttonList, body});
      if (status > 100 && status <= 100 + IDNO) return status - 100;
      // Any other status: the box could not be shown (no usable display); say it below.
    }
  }
  std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
  std::fflush(stderr);
  // The last button is the declining answer, and for a one-button box that is IDOK.
  return buttons.back().answer;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  auto utf8 = [](LPCWSTR wide) -> std::string {
    if (wide == nullptr) return std::string();
    // With length -1 the size includes the NUL, which is trimmed after converting: L"Hi" gives
    // size 3 and "Hi".
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(size) - 1);
    return narrow;
  };
  std::string body = utf8(text);
  std::string title = utf8(caption);
  // A null caption stays null so that MessageBoxA falls back to "Error".
  return MessageBoxA(owner, body.c_str(), caption != nullptr ? title.c_str() : nullptr, type);
}
