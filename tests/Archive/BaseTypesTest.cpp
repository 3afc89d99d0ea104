// Property variants, the exception, reference counts, interface answers and the callbacks'
// passwords.
#include "Archive/ArchiveException.h"
#include "Archive/ArchiveExtractor.h"
#include "Archive/ArchiveFormat.h"
#include "Archive/CInFileStream.h"
#include "Archive/COutFileStream.h"
#include "Archive/CodecLibrary.h"
#include "Archive/CodecPtr.h"
#include "Archive/ExtractCallback.h"
#include "Archive/OpenCallback.h"
#include "Archive/PropVariant.h"
#include "ArchiveTestSupport.h"

#include <cstring>

using namespace archive;
using namespace testing_support;

namespace {

// Builds a variant with any type tag over a raw 64-bit payload, so the test can check how each tag
// reads the same bytes; it allocates nothing that the variant would own.
PropVariant variantOf(VARTYPE type, uint64_t value) {
  PropVariant variant;
  variant.vt = type;
  variant.uhVal.QuadPart = value;
  return variant;
}

// Runs the call and returns the text of the ArchiveException it throws; when nothing is thrown,
// the returned marker makes the caller's comparison fail with a readable value.
template <typename Call>
std::string messageOf(Call call) {
  try {
    call();
  } catch (const ArchiveException& error) {
    return error.what();
  }
  return "(nothing raised)";
}

TEST(PropVariant, KindsAndUnsignedConversions) {
  struct Case {
    VARTYPE type;
    PropKind kind;
    bool unsignedValue;
  };
  // Only the unsigned integer kinds convert with asUInt64; signed ones, bool, empty and file time
  // are refused even when their bits would fit.
  const Case cases[] = {
      {VT_EMPTY, PropKind::Empty, false}, {VT_BOOL, PropKind::Bool, false},
      {VT_UI1, PropKind::UInt8, true},    {VT_UI2, PropKind::UInt16, true},
      {VT_UI4, PropKind::UInt32, true},   {VT_UINT, PropKind::UInt32, true},
      {VT_UI8, PropKind::UInt64, true},   {VT_I1, PropKind::Int8, false},
      {VT_I2, PropKind::Int16, false},    {VT_I4, PropKind::Int32, false},
      {VT_INT, PropKind::Int32, false},   {VT_I8, PropKind::Int64, false},
      {VT_FILETIME, PropKind::FileTime, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    PropVariant variant = variantOf(c.type, 0x0102030405060708ull);
    EXPECT_EQ(variant.kind(), c.kind);
    if (c.unsignedValue) {
      // Each unsigned kind reads only its own width from the low end of 0x0102030405060708: UI1
      // gives 0x08, UI2 0x0708, UI4 and UINT 0x05060708, UI8 the whole value.
      uint64_t expected = c.type == VT_UI1 ? 0x08 : c.type == VT_UI2 ? 0x0708
                          : c.type == VT_UI8 ? 0x0102030405060708ull : 0x05060708;
      EXPECT_EQ(variant.asUInt64(), expected);
    } else {
      EXPECT_EQ(messageOf([&] { variant.asUInt64(); }), "PropVariant is not a 64-bits unsigned integer");
    }
  }
  // A type tag with no PropKind makes kind() itself throw, rather than mapping to some fallback
  // kind.
  EXPECT_EQ(messageOf([] { variantOf(VT_R8, 0).kind(); }), "Property type not supported");
  EXPECT_EQ(messageOf([] { PropVariant(uint32_t{1}).asBool(); }), "PropVariant is not a bool");
  EXPECT_EQ(messageOf([] { PropVariant(true).asString(); }), "PropVariant is not a string");
}

TEST(PropVariant, ValuesStringsAndMoves) {
  PropVariant flag(true);
  EXPECT_EQ(flag.vt, VT_BOOL);
  // A true bool is stored as -1, the all-bits-set value OLE uses for true, not as 1.
  EXPECT_EQ(flag.boolVal, -1);
  EXPECT_TRUE(flag.asBool());
  EXPECT_FALSE(PropVariant(false).asBool());

  // The text holds an embedded null and characters beyond Latin-1; its length of 8 must survive in
  // the string, so nothing is cut at the null.
  const std::wstring text(L"na\0me \u00e9\u4e2d", 8);
  PropVariant string(text);
  EXPECT_EQ(string.kind(), PropKind::String);
  EXPECT_EQ(SysStringLen(string.bstrVal), 8u);
  EXPECT_EQ(string.asString(), text);

  BSTR owned = string.bstrVal;
  // Moving hands over the same string pointer without copying and leaves the source empty; the
  // self-move that follows must keep the value.
  PropVariant moved(std::move(string));
  EXPECT_EQ(moved.bstrVal, owned);
  EXPECT_TRUE(string.isEmpty());
  moved = std::move(moved);
  EXPECT_EQ(moved.asString(), text);

  PropVariant number(uint64_t{42});
  // Moving a string over a number replaces the payload; assigning a uint32_t afterwards switches
  // the tag to VT_UI4.
  number = std::move(moved);  // the number's bytes go, the string moves in
  EXPECT_EQ(number.asString(), text);
  number = uint32_t{7};
  EXPECT_EQ(number.vt, VT_UI4);
  EXPECT_EQ(number.asUInt64(), 7u);
  number.clear();
  EXPECT_TRUE(number.isEmpty());

  PropVariant nullString;
  nullString.vt = VT_BSTR;
  // A string-tagged variant with a null pointer reads as an empty string rather than failing.
  EXPECT_EQ(nullString.asString(), L"");
}

TEST(OleString, LayoutMatchesTheCodecLibrary) {
  BSTR text = SysAllocStringLen(L"abc", 3);
  ASSERT_NE(text, nullptr);
  uint32_t prefix;
  // The four bytes before the string's first character hold its length in bytes, not in
  // characters: 3 characters give 3 * sizeof(OLECHAR).
  std::memcpy(&prefix, reinterpret_cast<char*>(text) - 4, 4);
  EXPECT_EQ(prefix, 3 * sizeof(OLECHAR));
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(SysStringByteLen(text), 3 * sizeof(OLECHAR));
  EXPECT_EQ(text[3], L'\0');
  SysFreeString(text);
  // Allocating from a null source still gives the requested length, with the characters zeroed.
  BSTR zeroed = SysAllocStringLen(nullptr, 2);
  EXPECT_EQ(zeroed[0], L'\0');
  EXPECT_EQ(SysStringLen(zeroed), 2u);
  SysFreeString(zeroed);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
}

TEST(ArchiveException, WideMessagesKeepTheLowByteOfEachUnit) {
  EXPECT_STREQ(ArchiveException(std::string("plain")).what(), "plain");
  // Each wide unit keeps only its low byte: U+0141 gives 0x41 'A', U+00E9 gives 0xE9, x stays, and
  // U+4E41 gives 0x41 again.
  EXPECT_EQ(std::string(ArchiveException(std::wstring(L"\u0141\u00e9x\u4e41")).what()), "A\xe9x\x41");
}

TEST(ArchiveFormat, ClassIdentifiersFollowTheCodecPattern) {
  GUID zip = ArchiveFormat::Zip.classId();
  EXPECT_EQ(zip.Data1, 0x23170F69u);
  EXPECT_EQ(zip.Data2, 0x40C1);
  EXPECT_EQ(zip.Data3, 0x278A);
  const BYTE expected[8] = {0x10, 0x00, 0x00, 0x01, 0x10, 0x01, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(zip.Data4, expected, 8), 0);
  // For GZip only the byte at index 5 is checked; it differs from Zip's 0x01 at the same place.
  EXPECT_EQ(ArchiveFormat::GZip.classId().Data4[5], 0xEF);
  EXPECT_EQ(std::wstring(ArchiveFormat::SevenZip.extension), L".7z");
}

template <typename T>
HRESULT query(T* object, const GUID& iid, void** result) {
  return object->QueryInterface(iid, result);
}

class ArchiveCallbacks : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // The Windows build has no codec library beside its tests.
    try {
      library_ = std::make_unique<CodecLibrary>(L"7z.dll");
    } catch (const ArchiveException& error) {
      GTEST_SKIP() << "no codec library: " << error.what();
    }
    handler_ = std::make_unique<ArchiveExtractor>(*library_, ArchiveFormat::Zip);
  }
  void TearDown() override {
    handler_.reset();
    library_.reset();
    ScratchTest::TearDown();
  }
  std::unique_ptr<CodecLibrary> library_;
  std::unique_ptr<ArchiveExtractor> handler_;
};

TEST_F(ArchiveCallbacks, ReferenceCountsAndInterfaceAnswers) {
  auto* stream = new COutFileStream;
  // A new stream starts with no references: the first AddRef returns 1, a successful
  // QueryInterface adds one more (2), so the next AddRef gives 3, and three Releases bring it back
  // to 0.
  EXPECT_EQ(stream->AddRef(), 1u);
  void* view = nullptr;
  EXPECT_EQ(query(stream, IID_IOutStream, &view), S_OK);
  EXPECT_EQ(view, static_cast<IOutStream*>(stream));
  EXPECT_EQ(stream->AddRef(), 3u);
  // A refused interface sets the output to null and adds no reference.
  EXPECT_EQ(query(stream, IID_IInStream, &view), E_NOINTERFACE);
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(stream->Release(), 2u);
  EXPECT_EQ(stream->Release(), 1u);
  EXPECT_EQ(stream->Release(), 0u);

  auto in = CodecPtr<CInFileStream>::share(new CInFileStream);
  // Each successful query adds a reference, so each one is released at once to keep the count
  // balanced.
  for (const GUID& iid : {archive::IID_IUnknown, IID_IInStream, IID_IStreamGetSize, IID_IStreamGetProps, IID_IStreamGetProps2}) {
    EXPECT_EQ(query(in.get(), iid, &view), S_OK);
    static_cast<archive::IUnknown*>(view)->Release();
  }

  auto extract = CodecPtr<ExtractCallback>::share(new ExtractCallback(*handler_, nullptr, L"", L""));
  EXPECT_EQ(query(extract.get(), archive::IID_IUnknown, &view), S_OK);
  // IUnknown resolves to the ICompressProgressInfo base, so the same pointer stands for the object
  // whichever base is used.
  EXPECT_EQ(view, static_cast<ICompressProgressInfo*>(extract.get()));
  static_cast<archive::IUnknown*>(view)->Release();
  EXPECT_EQ(query(extract.get(), IID_ICryptoGetTextPassword, &view), S_OK);
  EXPECT_EQ(view, static_cast<ICryptoGetTextPassword*>(extract.get()));
  static_cast<archive::IUnknown*>(view)->Release();
  // The extract callback does not answer for IArchiveExtractCallback through QueryInterface; the
  // open callback below likewise refuses IArchiveOpenCallback.
  EXPECT_EQ(query(extract.get(), IID_IArchiveExtractCallback, &view), E_NOINTERFACE);
  EXPECT_EQ(view, nullptr);

  writeFile(at("pkg.zip"), "x");
  auto open = CodecPtr<OpenCallback>::share(new OpenCallback(*handler_, ToWide(at("pkg.zip"))));
  EXPECT_EQ(query(open.get(), archive::IID_IUnknown, &view), S_OK);
  EXPECT_EQ(view, static_cast<IArchiveOpenVolumeCallback*>(open.get()));
  static_cast<archive::IUnknown*>(view)->Release();
  EXPECT_EQ(query(open.get(), IID_IArchiveOpenSetSubArchiveName, &view), S_OK);
  static_cast<archive::IUnknown*>(view)->Release();
  EXPECT_EQ(query(open.get(), IID_IArchiveOpenCallback, &view), E_NOINTERFACE);
}

TEST_F(ArchiveCallbacks, OpenCallbackDescribesTheArchiveAndFindsVolumes) {
  writeFile(at("pkg.zip"), "12345");
  writeFile(at("pkg.z01"), "volume");
  fs::create_directories(pathOf(at("pkg.z02")));
  auto open = CodecPtr<OpenCallback>::share(new OpenCallback(*handler_, ToWide(at("pkg.zip"))));

  PropVariant value;
  EXPECT_EQ(open->GetProperty(kpidName, &value), S_OK);
  EXPECT_EQ(value.asString(), L"pkg.zip");
  // The same variant is reused for each property, so the earlier string must be released before
  // the size is written in.
  EXPECT_EQ(open->GetProperty(kpidSize, &value), S_OK);  // the string is freed first
  EXPECT_EQ(value.asUInt64(), 5u);
  EXPECT_EQ(open->GetProperty(kpidIsDir, &value), S_OK);
  EXPECT_FALSE(value.asBool());
  EXPECT_EQ(open->GetProperty(kpidPath, &value), S_OK);
  // The open callback gives no path, only the archive's leaf name, which the check on kpidName
  // above shows.
  EXPECT_TRUE(value.isEmpty());

  IInStream* volume = nullptr;
  EXPECT_EQ(open->GetStream(L"pkg.z01", &volume), S_OK);
  ASSERT_NE(volume, nullptr);
  char buffer[16];
  UINT32 read = 0;
  volume->Read(buffer, sizeof buffer, &read);
  EXPECT_EQ(std::string(buffer, read), "volume");
  volume->Release();
  // A volume name that is a folder and one that does not exist both give S_FALSE, and the output
  // stream is left null.
  EXPECT_EQ(open->GetStream(L"pkg.z02", &volume), S_FALSE);
  EXPECT_EQ(open->GetStream(L"pkg.z03", &volume), S_FALSE);
  EXPECT_EQ(volume, nullptr);

  EXPECT_EQ(open->SetSubArchiveName(L"inner"), S_OK);
  EXPECT_EQ(open->GetProperty(kpidName, &value), S_OK);
  EXPECT_EQ(value.asString(), L"inner");
  EXPECT_EQ(open->GetProperty(kpidSize, &value), S_OK);
  // After a sub-archive name is set, the name property reports it and the size becomes empty,
  // since there is no file of that name to measure.
  EXPECT_TRUE(value.isEmpty());
  EXPECT_EQ(open->GetStream(nullptr, &volume), S_FALSE);
}

TEST_F(ArchiveCallbacks, PasswordsComeFromTheHandlerOrItsSlot) {
  writeFile(at("pkg.zip"), "x");
  auto open = CodecPtr<OpenCallback>::share(new OpenCallback(*handler_, ToWide(at("pkg.zip"))));
  auto extract = CodecPtr<ExtractCallback>::share(new ExtractCallback(*handler_, nullptr, L"", L""));
  BSTR password = nullptr;
  // With neither a password nor a handler, opening aborts with E_ABORT while extraction fails with
  // E_FAIL; both leave the same message behind.
  EXPECT_EQ(open->CryptoGetTextPassword(&password), E_ABORT);
  EXPECT_EQ(open->errorMessage(), L"Password is not defined");
  EXPECT_EQ(extract->CryptoGetTextPassword(&password), E_FAIL);
  EXPECT_EQ(extract->errorMessage(), L"Password is not defined");

  int asked = 0;
  handler_->setPasswordHandler([&] {
    ++asked;
    return std::wstring(L"from slot");
  });
  ASSERT_EQ(extract->CryptoGetTextPassword(&password), S_OK);
  EXPECT_EQ(std::wstring(password, SysStringLen(password)), L"from slot");
  SysFreeString(password);

  handler_->setPassword(L"set \u00e9");
  ASSERT_EQ(open->CryptoGetTextPassword(&password), S_OK);
  EXPECT_EQ(std::wstring(password), L"set \u00e9");
  SysFreeString(password);
  // A password set on the handler is given out directly, so the password handler was asked once,
  // for the extract callback only.
  EXPECT_EQ(asked, 1);
}

}  // namespace
