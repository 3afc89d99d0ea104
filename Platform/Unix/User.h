// Message boxes. Where a display and a dialog program (zenity, xmessage) exist the box is shown
// and waited for; otherwise caption and text go to standard error and the box answers as if the
// user declined (IDNO, IDCANCEL or IDABORT; IDOK for a box with one button), so it never blocks.
#pragma once

#include "Platform/Unix/Types.h"

#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_ICONERROR 0x00000010
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONQUESTION 0x00000020
#define MB_ICONWARNING 0x00000030
#define MB_ICONINFORMATION 0x00000040
#define MB_SYSTEMMODAL 0x00001000
#define MB_TASKMODAL 0x00002000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The same with UTF-16 texts (shown as UTF-8).
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
