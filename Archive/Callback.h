// What the open and extract callbacks share: the message of the last failure and the password.
#pragma once

#include "Archive/ArchiveHandler.h"
#include "Platform/Windows.h"

#include <exception>
#include <new>
#include <string>

namespace archive {

class Callback {
 public:
  const std::wstring& errorMessage() const { return errorMessage_; }

 protected:
  // The handler's password, else what its password slot returns; `missing` when neither gives
  // one ("Password is not defined").
  HRESULT providePassword(const ArchiveHandler& handler, BSTR* password, HRESULT missing);

  // Runs a callback body; nothing may be thrown across the codec library.
  template <typename Body>
  HRESULT guarded(Body body) noexcept {
    try {
      return body();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
      setErrorMessage(error.what());
      return E_FAIL;
    } catch (...) {
      return E_FAIL;
    }
  }

  std::wstring errorMessage_;

 private:
  void setErrorMessage(const char* message) noexcept;
};

}  // namespace archive
