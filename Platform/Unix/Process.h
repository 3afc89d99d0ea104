// Processes: creation with the Windows command-line rules, suspended start, priority classes,
// and the facts a program asks about itself (module path, environment, short paths).
#pragma once

#include "Platform/Unix/FileApi.h"
#include "Platform/Unix/Handle.h"
#include "Platform/Unix/Types.h"

typedef struct _STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

#define DEBUG_PROCESS 0x00000001
#define CREATE_SUSPENDED 0x00000004
#define DETACHED_PROCESS 0x00000008
#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define CREATE_NO_WINDOW 0x08000000

#define NORMAL_PRIORITY_CLASS 0x00000020
#define IDLE_PRIORITY_CLASS 0x00000040
#define HIGH_PRIORITY_CLASS 0x00000080
#define REALTIME_PRIORITY_CLASS 0x00000100
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

// Starts a program. Without an application name the program is the command line's first token:
// a quoted path, or for an unquoted one the shortest space-separated prefix that names an
// executable (".exe" is tried too), searched in the program's folder, the current folder and
// PATH when it holds no separator. The rest of the line becomes the arguments by the runtime's
// quoting rules. The working directory must exist (ERROR_DIRECTORY). CREATE_SUSPENDED holds the
// program before it runs until ResumeThread; a suspended program whose handles are all closed
// never runs. Nothing waits for the program, and it leaves no zombie behind.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                    LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// Returns the previous suspend count (1 for a suspended start), or (DWORD)-1 on failure.
DWORD ResumeThread(HANDLE thread);
// Priority classes map onto nice values; raising above the current value needs privileges here
// (ERROR_PRIVILEGE_NOT_HELD without them).
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
DWORD GetPriorityClass(HANDLE process);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
DWORD GetProcessId(HANDLE process);

// The running program's path when module is null (other modules: ERROR_MOD_NOT_FOUND). A
// buffer too small gets the truncated, terminated path, the size as result and
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// Variable names compare without regard to case when no exact match exists, as on Windows.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// A null value removes the variable. Programs started later inherit the change.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
// There are no 8.3 aliases here: an existing path is its own short form. The buffers may be the
// same.
DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size);
