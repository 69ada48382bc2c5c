// The drag's COM objects as OLE and a drop target use them, under Wine: the
// formats a data object answers for, the copies it hands out, its format
// enumerator, the drop source's answers, the factories' refusals, and a
// file list that cannot be made.

#include "editor/DropFilesBlock.h"
#include "editor/Shell.h"
#include "editor/win32/CDataObject.h"
#include "editor/win32/CDropSource.h"
#include "editor/win32/CEnumFormatEtc.h"
#include "editor/win32/FormatCopies.h"
#include "editor/win32/ShellTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include <ole2.h>

namespace {

// Takes the fields in FORMATETC's own order and leaves the target device null, so a wanted format
// can be written inline in a case table.
FORMATETC format(CLIPFORMAT cf, DWORD aspect, LONG index, DWORD tymed)
{
    FORMATETC f{};
    f.cfFormat = cf;
    f.ptd = nullptr;
    f.dwAspect = aspect;
    f.lindex = index;
    f.tymed = tymed;
    return f;
}

// Index -1 asks for the whole content. The OLE calls take a non-const FORMATETC pointer, so the
// tests copy this into a local first.
const FORMATETC kFileList = format(CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL);

// Copies a global block's contents and leaves the block itself to the caller. The length is
// GlobalSize's, so any rounding up by the system is included; if the lock fails, the bytes stay
// zero.
std::vector<uint8_t> bytesOf(HGLOBAL block)
{
    std::vector<uint8_t> out(GlobalSize(block));
    const void* p = GlobalLock(block);
    if (p != nullptr)
        std::memcpy(out.data(), p, out.size());
    GlobalUnlock(block);
    return out;
}

// Gives each test one data object offering the file list for kPath, and keeps the list's bytes
// apart in offered, to compare with whatever the object hands out.
class DragSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SUCCEEDED also accepts S_FALSE, which OLE returns when the thread was already
        // initialised; that too needs its OleUninitialize.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        // GHND makes a movable, zero-filled block, so it has to be locked to get a pointer to
        // write through.
        HGLOBAL block = GlobalAlloc(GHND, editor::dropFilesBlockSize(kPath));
        void* p = GlobalLock(block);
        editor::writeDropFilesBlock(p, kPath);
        GlobalUnlock(block);
        // Read before the block goes into the data object; after that the fixture no longer
        // touches the block.
        offered = bytesOf(block);
        FORMATETC f = kFileList;
        STGMEDIUM m{};
        m.tymed = TYMED_HGLOBAL;
        m.hGlobal = block;
        ASSERT_EQ(CreateDataObject(&f, &m, 1, &data), S_OK);
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp still leads here, with data null. Otherwise a count of 0 shows
        // that the test body gave back every reference it took.
        if (data != nullptr) {
            EXPECT_EQ(data->Release(), 0u);
        }
        OleUninitialize();
    }

    static constexpr const char* kPath = "C:\\a\\b.mid";
    IDataObject* data = nullptr;
    std::vector<uint8_t> offered;
};

}  // namespace

TEST_F(DragSource, TheDataObjectAnswersForTheFileListAlone)
{
    struct Case {
        const char* what;
        FORMATETC wanted;
        HRESULT result;
    };
    // The medium is a mask, and one shared bit is enough: global or stream matches, a stream alone
    // does not.
    const Case cases[] = {
        {"file list, content, global or stream", format(CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM),
         S_OK},
        {"file list, content, global", kFileList, S_OK},
        {"another index still matches", format(CF_HDROP, DVASPECT_CONTENT, 5, TYMED_HGLOBAL), S_OK},
        {"a stream alone", format(CF_HDROP, DVASPECT_CONTENT, -1, TYMED_ISTREAM), DV_E_FORMATETC},
        {"text", format(CF_TEXT, DVASPECT_CONTENT, -1, TYMED_HGLOBAL), DV_E_FORMATETC},
        {"an icon", format(CF_HDROP, DVASPECT_ICON, -1, TYMED_HGLOBAL), DV_E_FORMATETC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FORMATETC wanted = c.wanted;
        EXPECT_EQ(data->QueryGetData(&wanted), c.result);
        STGMEDIUM medium{};
        // GetData must agree with QueryGetData in every case, refusals included.
        const HRESULT got = data->GetData(&wanted, &medium);
        EXPECT_EQ(got, c.result);
        if (got == S_OK) {
            // The answer names the one medium actually used, even where the request allowed two.
            EXPECT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
            // With no release object, ReleaseStgMedium frees the block itself, so each receiver
            // owns what it got.
            EXPECT_EQ(medium.pUnkForRelease, nullptr);
            EXPECT_EQ(bytesOf(medium.hGlobal), offered);
            ReleaseStgMedium(&medium);
        }
    }

    // Two copies: separate blocks, the same bytes, each the receiver's own.
    FORMATETC wanted = kFileList;
    STGMEDIUM first{}, second{};
    ASSERT_EQ(data->GetData(&wanted, &first), S_OK);
    ASSERT_EQ(data->GetData(&wanted, &second), S_OK);
    EXPECT_NE(first.hGlobal, second.hGlobal);
    EXPECT_EQ(bytesOf(first.hGlobal), bytesOf(second.hGlobal));
    // The path has 10 characters, so 32 bytes: a 20-byte DROPFILES header, the path, its
    // terminator and a second null that ends the list.
    EXPECT_EQ(bytesOf(first.hGlobal).size(), std::strlen(kPath) + 22);
    ReleaseStgMedium(&first);
    EXPECT_EQ(bytesOf(second.hGlobal), offered) << "freeing one copy leaves the other";
    ReleaseStgMedium(&second);

    // What a data object does not do.
    STGMEDIUM here{};
    EXPECT_EQ(data->GetDataHere(&wanted, &here), DV_E_FORMATETC);
    FORMATETC canonical = kFileList;
    // Any non-null address will do; it only makes it visible that the call clears the field.
    canonical.ptd = reinterpret_cast<DVTARGETDEVICE*>(&canonical);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&wanted, &canonical), E_NOTIMPL);
    EXPECT_EQ(canonical.ptd, nullptr);
    EXPECT_EQ(data->SetData(&wanted, &here, FALSE), E_NOTIMPL);
    DWORD connection = 0;
    EXPECT_EQ(data->DAdvise(&wanted, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
    IEnumSTATDATA* advisers = nullptr;
    EXPECT_EQ(data->EnumDAdvise(&advisers), OLE_E_ADVISENOTSUPPORTED);
}

TEST_F(DragSource, TheEnumeratorWalksTheOneFormat)
{
    IEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);

    FORMATETC got[5] = {};
    // A value no call here would report, so a count that was never written shows up.
    ULONG fetched = 99;
    EXPECT_EQ(formats->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    EXPECT_EQ(got[0].dwAspect, DWORD(DVASPECT_CONTENT));
    EXPECT_EQ(got[0].lindex, -1);
    EXPECT_EQ(got[0].tymed, DWORD(TYMED_HGLOBAL));
    EXPECT_EQ(formats->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(formats->Reset(), S_OK);
    // Five wanted and one there: the one is delivered and counted, yet the result is S_FALSE
    // because the request was not met in full.
    EXPECT_EQ(formats->Next(5, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    // The enumerator stands at its end here, where a valid request gives S_FALSE; E_INVALIDARG
    // shows that the arguments are checked first.
    EXPECT_EQ(formats->Next(0, got, &fetched), E_INVALIDARG);
    EXPECT_EQ(formats->Next(1, nullptr, &fetched), E_INVALIDARG);

    formats->Reset();
    // There is one format, so skipping 1 lands exactly on the end and succeeds, while skipping 2
    // from the start runs past it.
    EXPECT_EQ(formats->Skip(1), S_OK);
    formats->Reset();
    EXPECT_EQ(formats->Skip(2), S_FALSE);
    // In 32 bits, 1 + 0xFFFFFFFF wraps to 0, which would start the walk again; the Next below must
    // find nothing.
    EXPECT_EQ(formats->Skip(0xFFFFFFFFu), S_FALSE) << "far past the end stays past it";
    EXPECT_EQ(formats->Next(1, got, nullptr), S_FALSE);

    // A clone goes on from the same place.
    formats->Reset();
    formats->Skip(1);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(formats->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    clone->Reset();
    EXPECT_EQ(clone->Next(1, got, &fetched), S_OK);
    // The clone has a count of its own, so its last release leaves the first enumerator usable.
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(formats->Release(), 0u);

    EXPECT_EQ(CreateEnumFormatEtc(0, got, &clone), E_INVALIDARG);
    EXPECT_EQ(CreateEnumFormatEtc(1, nullptr, &clone), E_INVALIDARG);
    EXPECT_EQ(CreateEnumFormatEtc(1, got, nullptr), E_INVALIDARG);
}

TEST_F(DragSource, CountsInterfacesAndTheDropSourcesAnswers)
{
    EXPECT_EQ(data->AddRef(), 2u);
    EXPECT_EQ(data->Release(), 1u);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(data->QueryInterface(IID_IDataObject, &object), S_OK);
    EXPECT_EQ(object, data);
    // QueryInterface added a reference; without this release the count in TearDown would not reach
    // 0.
    data->Release();
    EXPECT_EQ(data->QueryInterface(IID_IUnknown, &object), S_OK);
    data->Release();
    EXPECT_EQ(data->QueryInterface(IID_IDropSource, &object), E_NOINTERFACE);
    // The pointer still held the object from the query before, so null here means the refusal
    // cleared it.
    EXPECT_EQ(object, nullptr);

    IDropSource* source = nullptr;
    ASSERT_EQ(CreateDropSource(&source), S_OK);
    EXPECT_EQ(source->QueryInterface(IID_IDropSource, &object), S_OK);
    source->Release();
    EXPECT_EQ(source->QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
    struct Case {
        BOOL escape;
        DWORD keys;
        HRESULT result;
    };
    // Escape wins over any button. After that only the left button counts: the right one alone
    // still drops, and Shift changes nothing.
    const Case cases[] = {
        {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL}, {TRUE, 0, DRAGDROP_S_CANCEL}, {FALSE, 0, DRAGDROP_S_DROP},
        {FALSE, MK_RBUTTON, DRAGDROP_S_DROP},  {FALSE, MK_LBUTTON, S_OK},    {FALSE, MK_LBUTTON | MK_SHIFT, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.escape) + " " + std::to_string(c.keys));
        EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keys), c.result);
    }
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(source->Release(), 0u);

    EXPECT_EQ(CreateDropSource(nullptr), E_INVALIDARG);
    FORMATETC f = kFileList;
    STGMEDIUM m{};
    EXPECT_EQ(CreateDataObject(&f, &m, 1, nullptr), E_INVALIDARG);
}

TEST(FormatCopies, DeepCopiesOfBlocksAndTargetDevices)
{
    // Five bytes are the four letters and their terminator.
    HGLOBAL block = GlobalAlloc(GHND, 5);
    std::memcpy(GlobalLock(block), "riff", 5);
    GlobalUnlock(block);
    HGLOBAL copy = DupMem(block);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, block);
    EXPECT_EQ(bytesOf(copy), bytesOf(block));
    GlobalFree(copy);
    GlobalFree(block);

    // A target device is variable in length and tdSize gives the whole of it. The 8 bytes past the
    // struct would be lost by a copy of sizeof alone.
    const DWORD deviceSize = sizeof(DVTARGETDEVICE) + 8;
    auto* device = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(deviceSize));
    std::memset(device, 0x5A, deviceSize);
    // Set after the fill, which would otherwise overwrite it.
    device->tdSize = deviceSize;
    FORMATETC from = kFileList;
    from.ptd = device;
    FORMATETC to{};
    CopyFormatEtc(&to, &from);
    EXPECT_EQ(to.cfFormat, from.cfFormat);
    EXPECT_EQ(to.tymed, from.tymed);
    ASSERT_NE(to.ptd, nullptr);
    EXPECT_NE(to.ptd, device);
    EXPECT_EQ(std::memcmp(to.ptd, device, deviceSize), 0);
    CoTaskMemFree(to.ptd);

    // The enumerator keeps copies of its own and hands out further ones.
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(CreateEnumFormatEtc(1, &from, &formats), S_OK);
    // Freed before Next, so the device handed out below can only come from the enumerator's own
    // copy.
    CoTaskMemFree(device);
    FORMATETC got{};
    ASSERT_EQ(formats->Next(1, &got, nullptr), S_OK);
    ASSERT_NE(got.ptd, nullptr);
    EXPECT_EQ(got.ptd->tdSize, deviceSize);
    // The receiver of a format frees its target device with the COM task allocator.
    CoTaskMemFree(got.ptd);
    formats->Release();
}

namespace {

// Has GlobalAlloc's signature and always fails, to stand in as the block allocator.
HGLOBAL WINAPI noMemory(UINT, SIZE_T)
{
    return nullptr;
}

}  // namespace

TEST(FileDragOut, ABlockThatCannotBeMadeSkipsTheDrag)
{
    // With no memory for the file list the drag loop never starts (it would
    // wait here for a mouse that nobody moves).
    editor::win32testing::setBlockAllocator(noMemory);
    EXPECT_EQ(editor::dragFileOut("C:\\a\\b.mid", nullptr), editor::DragOutcome::skipped);
    EXPECT_EQ(editor::dragFileOut("", nullptr), editor::DragOutcome::skipped);
    // The checks above are EXPECTs, so this line is reached even when they fail and noMemory does
    // not stay installed for later tests.
    editor::win32testing::setBlockAllocator(nullptr);
}
