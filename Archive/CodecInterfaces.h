// The 7-Zip codec library's interfaces, as far as the archive layer calls or implements them.
// Method order is the library's vtable order; interfaces carry no destructor slot.
#pragma once

#include "Platform/Windows.h"

#include <cstdint>
#include <cstring>

namespace archive {

// {23170F69-40C1-278A-0000-00gg00mm0000}: the library's identifier pattern, group g, member m.
constexpr GUID codecInterfaceId(uint8_t group, uint8_t member) {
  // For example, group 0x06 and member 0x60 give {23170F69-40C1-278A-0000-000600600000}, which is
  // IID_IInArchive.
  return GUID{0x23170F69, 0x40C1, 0x278A, {0x00, 0x00, 0x00, group, 0x00, member, 0x00, 0x00}};
}

// It is not built by codecInterfaceId, but QueryInterface implementations must also recognise it
// for any view they hand out.
constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Each identifier must equal the library's, or QueryInterface between the library and these
// objects never matches.
constexpr GUID IID_ISequentialInStream = codecInterfaceId(0x03, 0x01);
constexpr GUID IID_ISequentialOutStream = codecInterfaceId(0x03, 0x02);
constexpr GUID IID_IInStream = codecInterfaceId(0x03, 0x03);
constexpr GUID IID_IOutStream = codecInterfaceId(0x03, 0x04);
constexpr GUID IID_IStreamGetSize = codecInterfaceId(0x03, 0x06);
constexpr GUID IID_IStreamGetProps = codecInterfaceId(0x03, 0x08);
constexpr GUID IID_IStreamGetProps2 = codecInterfaceId(0x03, 0x09);
constexpr GUID IID_ICompressProgressInfo = codecInterfaceId(0x04, 0x04);
constexpr GUID IID_ICryptoGetTextPassword = codecInterfaceId(0x05, 0x10);
constexpr GUID IID_IArchiveOpenCallback = codecInterfaceId(0x06, 0x10);
constexpr GUID IID_IArchiveExtractCallback = codecInterfaceId(0x06, 0x20);
constexpr GUID IID_IArchiveOpenVolumeCallback = codecInterfaceId(0x06, 0x30);
constexpr GUID IID_IArchiveOpenSetSubArchiveName = codecInterfaceId(0x06, 0x50);
constexpr GUID IID_IInArchive = codecInterfaceId(0x06, 0x60);

// The comparison covers all 16 bytes. A GUID is 4+2+2+8 bytes with no padding, so equal
// identifiers always compare equal.
inline bool sameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Item property identifiers.
enum ItemProperty : PROPID {
  // The library reads these numbers as they stand. kpidSize feeds ArchiveInfo::unpackedSize, where
  // an item without a size adds 0.
  kpidPath = 3,
  kpidName = 4,
  kpidIsDir = 6,
  kpidSize = 7,
  kpidAttrib = 9,
  kpidCTime = 10,
  kpidATime = 11,
  kpidMTime = 12,
};

// Archive property: what the library found wrong while opening (0 when nothing).
constexpr PROPID kpidErrorFlags = 71;

// Ask modes of IArchiveExtractCallback.
enum AskMode : int32_t { kExtract = 0, kTest = 1, kSkip = 2 };

// Operation results of IArchiveExtractCallback::SetOperationResult.
enum OperationResult : int32_t { kOK = 0, kUnsupportedMethod = 1, kDataError = 2, kCRCError = 3 };

// Objects behind these pointers are freed only through Release, because no interface here has a
// virtual destructor, so deleting through one would skip the object's own destructor.
struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(const GUID& iid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};

struct ISequentialInStream : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Read(void* data, UINT32 size, UINT32* processedSize) = 0;
};

struct ISequentialOutStream : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Write(const void* data, UINT32 size, UINT32* processedSize) = 0;
};

// CInFileStream implements this, adding Seek to Read so that the library can move through the
// archive file.
struct IInStream : ISequentialInStream {
  virtual HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) = 0;
};

// Extracted files are written through COutFileStream, which implements Write, Seek and SetSize.
struct IOutStream : ISequentialOutStream {
  virtual HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSize(UINT64 newSize) = 0;
};

struct IStreamGetSize : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetSize(UINT64* size) = 0;
};

struct IStreamGetProps : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetProps(UINT64* size, FILETIME* cTime, FILETIME* aTime,
                                             FILETIME* mTime, UINT32* attributes) = 0;
};

// The layout must match the library's structure field for field, because GetProps2 fills it in
// place.
struct CStreamFileProps {
  UINT64 Size;
  UINT64 VolID;
  UINT64 FileID_Low;
  UINT64 FileID_High;
  UINT32 NumLinks;
  UINT32 Attrib;
  FILETIME CTime;
  FILETIME ATime;
  FILETIME MTime;
};

struct IStreamGetProps2 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetProps2(CStreamFileProps* props) = 0;
};

// As the base of IArchiveExtractCallback, SetTotal and SetCompleted come first in that interface's
// table.
struct IProgress : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetTotal(UINT64 total) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* completeValue) = 0;
};

struct ICompressProgressInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetRatioInfo(const UINT64* inSize, const UINT64* outSize) = 0;
};

// The open and extract callbacks answer this through Callback::providePassword.
struct ICryptoGetTextPassword : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) = 0;
};

struct IArchiveOpenCallback : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetTotal(const UINT64* files, const UINT64* bytes) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* files, const UINT64* bytes) = 0;
};

// For each item, the library asks GetStream for an output in the given AskMode, calls
// PrepareOperation, and reports an OperationResult through SetOperationResult.
struct IArchiveExtractCallback : IProgress {
  virtual HRESULT STDMETHODCALLTYPE GetStream(UINT32 index, ISequentialOutStream** outStream,
                                              INT32 askExtractMode) = 0;
  virtual HRESULT STDMETHODCALLTYPE PrepareOperation(INT32 askExtractMode) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOperationResult(INT32 opRes) = 0;
};

struct IArchiveOpenVolumeCallback : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetProperty(PROPID propID, PROPVARIANT* value) = 0;
  // Used for an archive's sibling volumes, which are opened by name as further input streams.
  virtual HRESULT STDMETHODCALLTYPE GetStream(const wchar_t* name, IInStream** inStream) = 0;
};

struct IArchiveOpenSetSubArchiveName : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetSubArchiveName(const wchar_t* name) = 0;
};

// Open must succeed before any other call. ArchiveOpener opens it and then checks kpidErrorFlags
// through GetArchiveProperty.
struct IInArchive : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UINT64* maxCheckStartPosition,
                                         IArchiveOpenCallback* openCallback) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberOfItems(UINT32* numItems) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperty(UINT32 index, PROPID propID, PROPVARIANT* value) = 0;
  // ArchiveExtractor passes a null list with a count of 0xFFFFFFFF for all items, and test mode 0
  // for a real extraction.
  virtual HRESULT STDMETHODCALLTYPE Extract(const UINT32* indices, UINT32 numItems, INT32 testMode,
                                            IArchiveExtractCallback* extractCallback) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetArchiveProperty(PROPID propID, PROPVARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberOfProperties(UINT32* numProps) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPropertyInfo(UINT32 index, BSTR* name, PROPID* propID,
                                                    VARTYPE* varType) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberOfArchiveProperties(UINT32* numProps) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetArchivePropertyInfo(UINT32 index, BSTR* name, PROPID* propID,
                                                           VARTYPE* varType) = 0;
};

// The library's one exported entry.
typedef HRESULT(WINAPI* CreateObjectFunction)(const GUID* classId, const GUID* interfaceId,
                                              void** object);

}  // namespace archive
