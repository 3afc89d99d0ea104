/*
 * Wraps PROPVARIANT so that a BSTR value is allocated on construction and freed by whichever
 * variant holds it last. Constructors and typed assignments build a fresh value, the move
 * operations pass it on through moveValue, and clear, the destructor and detach release it. The
 * typed readers check vt and raise ArchiveException on a mismatch. detach is how a value leaves
 * the wrapper for a variant the codec library owns.
 */
#include "Archive/PropVariant.h"

#include "Archive/ArchiveException.h"

#include <cstring>

namespace archive {

namespace {
// Zeroing sets vt to VT_EMPTY (0) and clears every value byte.
void zero(PROPVARIANT& variant) { std::memset(static_cast<void*>(&variant), 0, sizeof(PROPVARIANT)); }
}  // namespace

PropVariant::PropVariant() { zero(*this); }

PropVariant::PropVariant(bool value) : PropVariant() {
  vt = VT_BOOL;
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

PropVariant::PropVariant(uint32_t value) : PropVariant() {
  vt = VT_UI4;
  ulVal = value;
}

PropVariant::PropVariant(uint64_t value) : PropVariant() {
  vt = VT_UI8;
  uhVal.QuadPart = value;
}

PropVariant::PropVariant(const std::wstring& value) : PropVariant() {
  // vt is set only after the allocation succeeds, so if it throws, the delegated-to object is
  // still empty and its destructor frees nothing.
  bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
  if (bstrVal == nullptr) throw ArchiveException("Could not allocate memory for PropVariant string");
  vt = VT_BSTR;
}

PropVariant::PropVariant(const FILETIME& value) : PropVariant() {
  vt = VT_FILETIME;
  filetime = value;
}

PropVariant::PropVariant(PropVariant&& other) noexcept : PropVariant() { moveValue(*this, other); }

PropVariant& PropVariant::operator=(PropVariant&& other) noexcept {
  // Without this guard, a self-move would clear the value before moving it onto itself.
  if (this != &other) {
    clear();
    moveValue(*this, other);
  }
  return *this;
}

// Each typed assignment builds a temporary and move-assigns it, so an old BSTR is freed first and
// the temporary ends empty.
PropVariant& PropVariant::operator=(bool value) { return *this = PropVariant(value); }
PropVariant& PropVariant::operator=(uint32_t value) { return *this = PropVariant(value); }
PropVariant& PropVariant::operator=(uint64_t value) { return *this = PropVariant(value); }
PropVariant& PropVariant::operator=(const std::wstring& value) { return *this = PropVariant(value); }
PropVariant& PropVariant::operator=(const FILETIME& value) { return *this = PropVariant(value); }

PropVariant::~PropVariant() { clear(); }

void PropVariant::moveValue(PROPVARIANT& destination, PROPVARIANT& source) noexcept {
  destination.vt = source.vt;
  // Every caller zeroes the destination first, so a type outside the cases arrives as its vt with
  // zero value bytes. Only a BSTR is taken from the source, which is then left VT_EMPTY; other
  // values stay in the source as well.
  switch (source.vt) {
    case VT_I2:
    case VT_BOOL:
    // VT_BOOL shares the 16-bit field with the 2-byte integers.
    case VT_UI2: destination.uiVal = source.uiVal; break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT: destination.ulVal = source.ulVal; break;
    case VT_I1:
    case VT_UI1: destination.bVal = source.bVal; break;
    case VT_I8:
    case VT_UI8:
    // VT_FILETIME occupies the same 8 bytes as uhVal in the union, so a single 64-bit copy moves
    // it.
    case VT_FILETIME: destination.uhVal.QuadPart = source.uhVal.QuadPart; break;
    case VT_BSTR:
      destination.bstrVal = source.bstrVal;
      source.bstrVal = nullptr;
      source.vt = VT_EMPTY;
      break;
    default: break;
  }
}

PropKind PropVariant::kind() const {
  switch (vt) {
    case VT_EMPTY: return PropKind::Empty;
    case VT_BOOL: return PropKind::Bool;
    case VT_BSTR: return PropKind::String;
    case VT_UI1: return PropKind::UInt8;
    case VT_UI2: return PropKind::UInt16;
    case VT_UI4:
    // VT_UINT and VT_INT are treated as 32-bit.
    case VT_UINT: return PropKind::UInt32;
    case VT_UI8: return PropKind::UInt64;
    case VT_I1: return PropKind::Int8;
    case VT_I2: return PropKind::Int16;
    case VT_I4:
    case VT_INT: return PropKind::Int32;
    case VT_I8: return PropKind::Int64;
    case VT_FILETIME: return PropKind::FileTime;
    default: throw ArchiveException("Property type not supported");
  }
}

bool PropVariant::asBool() const {
  if (vt != VT_BOOL) throw ArchiveException("PropVariant is not a bool");
  // Any nonzero value is true, VARIANT_TRUE (-1) included.
  return boolVal != 0;
}

std::wstring PropVariant::asString() const {
  if (vt != VT_BSTR) throw ArchiveException("PropVariant is not a string");
  // A null BSTR reads as an empty string.
  if (bstrVal == nullptr) return std::wstring();
  return std::wstring(bstrVal, SysStringLen(bstrVal));
}

uint64_t PropVariant::asUInt64() const {
  switch (vt) {
    case VT_UI1: return bVal;
    case VT_UI2: return uiVal;
    case VT_UI4:
    // Signed types raise, even when the value they hold is non-negative.
    case VT_UINT: return ulVal;
    case VT_UI8: return uhVal.QuadPart;
    default: throw ArchiveException("PropVariant is not a 64-bits unsigned integer");
  }
}

void PropVariant::clear() noexcept {
  if (vt == VT_BSTR) SysFreeString(bstrVal);
  zero(*this);
}

void PropVariant::detach(PROPVARIANT* destination) noexcept {
  // The destination's BSTR is freed first, because zeroing would otherwise lose it; values of
  // other types are simply overwritten.
  if (destination->vt == VT_BSTR) SysFreeString(destination->bstrVal);
  zero(*destination);
  moveValue(*destination, *this);
  // moveValue leaves a non-BSTR value in this variant too, so clear empties it.
  clear();
}

}  // namespace archive
