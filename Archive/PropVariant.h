// A PROPVARIANT that owns the BSTR it may hold.
#pragma once

#include "Platform/Windows.h"

#include <cstdint>
#include <string>

namespace archive {

enum class PropKind {
  Empty = 0,
  Bool,
  String,
  UInt8,
  UInt16,
  UInt32,
  UInt64,
  Int8,
  Int16,
  Int32,
  Int64,
  FileTime,
};

class PropVariant : public PROPVARIANT {
 public:
  PropVariant();
  explicit PropVariant(bool value);
  explicit PropVariant(uint32_t value);
  explicit PropVariant(uint64_t value);
  explicit PropVariant(const std::wstring& value);
  explicit PropVariant(const FILETIME& value);
  PropVariant(PropVariant&& other) noexcept;
  PropVariant& operator=(PropVariant&& other) noexcept;
  PropVariant(const PropVariant&) = delete;
  PropVariant& operator=(const PropVariant&) = delete;
  PropVariant& operator=(bool value);
  PropVariant& operator=(uint32_t value);
  PropVariant& operator=(uint64_t value);
  PropVariant& operator=(const std::wstring& value);
  PropVariant& operator=(const FILETIME& value);
  ~PropVariant();

  bool isEmpty() const { return vt == VT_EMPTY; }
  // Raises "Property type not supported" for a type outside the table.
  PropKind kind() const;
  bool asBool() const;
  std::wstring asString() const;
  uint64_t asUInt64() const;
  void clear() noexcept;
  // Moves the value into a variant the codec library owns (clearing what it held), leaving this
  // one empty.
  void detach(PROPVARIANT* destination) noexcept;

 private:
  // Copies the type and the value bytes it uses; the source gives up a BSTR.
  static void moveValue(PROPVARIANT& destination, PROPVARIANT& source) noexcept;
};

}  // namespace archive
