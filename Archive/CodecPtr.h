// Holds one reference to a codec object and releases it when leaving scope.
#pragma once

namespace archive {

template <typename T>
class CodecPtr {
 public:
  CodecPtr() = default;
  // Adopts a reference the caller already holds.
  explicit CodecPtr(T* object) : object_(object) {}
  CodecPtr(const CodecPtr&) = delete;
  CodecPtr& operator=(const CodecPtr&) = delete;
  ~CodecPtr() { reset(); }

  // Takes a new reference of its own.
  static CodecPtr share(T* object) {
    if (object != nullptr) object->AddRef();
    return CodecPtr(object);
  }
  CodecPtr(CodecPtr&& other) noexcept : object_(other.detach()) {}
  CodecPtr& operator=(CodecPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = other.detach();
    }
    return *this;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T** out() {
    reset();
    return &object_;
  }
  T* detach() {
    T* object = object_;
    object_ = nullptr;
    return object;
  }
  void reset() {
    if (object_ != nullptr) detach()->Release();
  }

 private:
  T* object_ = nullptr;
};

}  // namespace archive
