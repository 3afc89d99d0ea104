// Reference counting for every object handed to the codec library.
#pragma once

#include "Platform/Windows.h"

namespace archive {

// Created on the heap with a count of 0; the creator takes the first reference and the last
// Release deletes the object. The codec library calls on one thread, so the count is plain.
class CMyUnknownImp {
 public:
  CMyUnknownImp() = default;
  CMyUnknownImp(const CMyUnknownImp&) = delete;
  CMyUnknownImp& operator=(const CMyUnknownImp&) = delete;
  virtual ~CMyUnknownImp() = default;

 protected:
  ULONG addReference() { return ++refCount_; }
  ULONG releaseReference() {
    if (--refCount_ != 0) return refCount_;
    delete this;
    return 0;
  }
  // Hands out `view` with one more reference.
  template <typename View>
  HRESULT answer(View* view, void** object) {
    *object = view;
    addReference();
    return S_OK;
  }

 private:
  ULONG refCount_ = 0;
};

}  // namespace archive

// AddRef and Release for all interface views of a class deriving from CMyUnknownImp.
#define ARCHIVE_UNKNOWN_IMP                                                  \
  ULONG STDMETHODCALLTYPE AddRef() override { return addReference(); }      \
  ULONG STDMETHODCALLTYPE Release() override { return releaseReference(); }
