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
}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info) {
  const QString title = info != nullptr && info->lpszTitle != nullptr
                            ? QString::fromWCharArray(info->lpszTitle)
                            : QString();
  const QString folder = QFileDialog::getExistingDirectory(nullptr, title, QString(),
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
