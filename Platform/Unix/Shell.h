// Shell services: opening a document or address with its default handler, and the folder browser.
#pragma once

#include "Platform/Unix/Types.h"

// Opaque handle types, declared as the SDK does so that every area may repeat them.
struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef unsigned short USHORT;
typedef LONG_PTR LPARAM;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LRESULT;

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1

// ShellExecute results at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_OOM 8
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Hands `file` to the desktop's default handler ("xdg-open"), detached: the call does not wait
// for it and leaves no child behind. Only the verbs "open" and null are known. Returns a value
// greater than 32 when the handler was started.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, int showCommand);

// Folder browser. The item list handed back is opaque: read it with SHGetPathFromIDListW and
// release it with ILFree.
typedef struct _SHITEMID {
  USHORT cb;
  BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
  SHITEMID mkid;
} ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

typedef int (*BFFCALLBACK)(HWND window, UINT message, LPARAM lParam, LPARAM data);

typedef struct _browseinfoW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;
  LPWSTR pszDisplayName;
  LPCWSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
} BROWSEINFOW, *LPBROWSEINFOW;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_EDITBOX 0x00000010
#define BIF_NEWDIALOGSTYLE 0x00000040

// The browser's callback: BFFM_INITIALIZED once the dialog exists; it may then send the dialog
// BFFM_SETSELECTIONW (wParam TRUE, lParam a wide path) to open it at that folder.
#define WM_USER 0x0400
#define BFFM_INITIALIZED 1
#define BFFM_SETSELECTIONW (WM_USER + 103)

// Only the folder browser's BFFM_SETSELECTIONW is understood here; anything else returns 0.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Modal folder chooser (Qt's directory dialog; needs a running QApplication). Null when the user
// cancels. Built into the platform_qt library, which only the installer links.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info);

// Copies the folder's path into `path` (MAX_PATH wide characters). FALSE when the list is null or
// the path does not fit.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);

void ILFree(PIDLIST_ABSOLUTE list);
