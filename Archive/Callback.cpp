/*
 * Supplies passwords to the codec library and records failure messages without letting an
 * exception escape.
 */
#include "Archive/Callback.h"

namespace archive {

HRESULT Callback::providePassword(const ArchiveHandler& handler, BSTR* password, HRESULT missing) {
  return guarded([&]() -> HRESULT {
    std::wstring text = handler.password();
    // The slot is asked only when no password was set.
    if (text.empty() && handler.passwordHandler()) text = handler.passwordHandler()();
    if (text.empty()) {
      errorMessage_ = L"Password is not defined";
      return missing;
    }
    *password = SysAllocString(text.c_str());
    // A failed allocation leaves the output null.
    return *password != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

void Callback::setErrorMessage(const char* message) noexcept {
  try {
    // Swallowing an allocation failure keeps guarded's catch blocks from throwing.
    errorMessage_.assign(message, message + std::char_traits<char>::length(message));
  } catch (...) {
  }
}

}  // namespace archive
