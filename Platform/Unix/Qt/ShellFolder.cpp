// The folder browser over Qt's directory dialog.
#include <QFileDialog>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <cstddef>

#include "Platform/Windows.h"

// The item list carries the chosen path as a NUL-terminated wide string after its size field.
// The string is not aligned there, so it is only ever copied with memcpy.
namespace {
constexpr size_t kPathOffset = offsetof(ITEMIDLIST, mkid.abID);

wchar_t StoredUnit(PCIDLIST_ABSOLUTE list, size_t index) {
  wchar_t unit;
  std::memcpy(&unit, reinterpret_cast<const BYTE*>(list) + kPathOffset + index * sizeof unit,
              sizeof unit);
  return unit;
}
// The dialog being set up: its handle for the callback, and the folder it opens at.
struct BrowseDialog {};
thread_local BrowseDialog* openingDialog = nullptr;
thread_local QString startFolder;
}  // namespace

LRESULT SendMessageW(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (openingDialog == nullptr || window != reinterpret_cast<HWND>(openingDialog)) return 0;
  if (message == BFFM_SETSELECTIONW && lParam != 0) {
    startFolder = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(lParam));
    return 1;
  }
  return 0;
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info) {
  const QString title = info != nullptr && info->lpszTitle != nullptr
                            ? QString::fromWCharArray(info->lpszTitle)
                            : QString();
  BrowseDialog dialog;
  startFolder.clear();
  if (info != nullptr && info->lpfn != nullptr) {
    openingDialog = &dialog;
    info->lpfn(reinterpret_cast<HWND>(&dialog), BFFM_INITIALIZED, 0, info->lParam);
    openingDialog = nullptr;
  }
  const QString folder = QFileDialog::getExistingDirectory(nullptr, title, startFolder,
                                                           QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return nullptr;

  const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
  const size_t bytes = kPathOffset + (path.size() + 1) * sizeof(wchar_t);
  auto* list = static_cast<ITEMIDLIST*>(std::calloc(1, bytes));
  if (list == nullptr) return nullptr;
  list->mkid.cb = bytes > 0xFFFF ? 0 : static_cast<USHORT>(bytes);
  std::memcpy(reinterpret_cast<BYTE*>(list) + kPathOffset, path.c_str(),
              (path.size() + 1) * sizeof(wchar_t));
  return list;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path) {
  if (list == nullptr || path == nullptr) return FALSE;
  size_t length = 0;
  while (StoredUnit(list, length) != L'\0') ++length;
  if (length >= MAX_PATH) {
    path[0] = L'\0';
    return FALSE;
  }
  for (size_t i = 0; i <= length; ++i) path[i] = StoredUnit(list, i);
  return TRUE;
}

void ILFree(PIDLIST_ABSOLUTE list) { std::free(list); }
