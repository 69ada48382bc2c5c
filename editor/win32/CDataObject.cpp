/*
 * Serves a drop target the formats and global blocks that CreateDataObject gathered. A request
 * goes through LookupFormatEtc to an index shared by formats and media, and GetData then
 * duplicates the block at that index, so the object's own block stays in place for further
 * requests until the last release destroys it.
 */
#include "editor/win32/CDataObject.h"

#include "editor/win32/CEnumFormatEtc.h"
#include "editor/win32/FormatCopies.h"

#include <new>

CDataObject::CDataObject(FORMATETC* f, STGMEDIUM* m, int n) : formats(f), media(m), count(n) {}

CDataObject::~CDataObject()
{
    for (int i = 0; i < count; ++i)
        if (media[i].tymed == TYMED_HGLOBAL && media[i].hGlobal != nullptr)
            GlobalFree(media[i].hGlobal);
    delete[] media;
    delete[] formats;
    OutputDebugStringA("oof\n");
}

int CDataObject::LookupFormatEtc(const FORMATETC* wanted) const
{
    // tymed is a set of bits, so one common bit is enough: a target asking for TYMED_HGLOBAL |
    // TYMED_ISTREAM (1 | 4) matches a format offering TYMED_HGLOBAL (1).
    for (int i = 0; i < count; ++i)
        if ((formats[i].tymed & wanted->tymed) != 0 && formats[i].cfFormat == wanted->cfFormat &&
            formats[i].dwAspect == wanted->dwAspect)
            return i;
    return -1;
}

HRESULT CDataObject::GetData(FORMATETC* wanted, STGMEDIUM* medium)
{
    if (wanted == nullptr || medium == nullptr)
        return E_INVALIDARG;
    const int i = LookupFormatEtc(wanted);
    if (i < 0)
        return DV_E_FORMATETC;
    medium->tymed = formats[i].tymed;
    // With no release object named, freeing the medium falls to the receiver, which is why it must
    // get a duplicate and not the block the destructor frees.
    medium->pUnkForRelease = nullptr;
    if (formats[i].tymed != TYMED_HGLOBAL)
        return DV_E_FORMATETC;
    medium->hGlobal = DupMem(media[i].hGlobal);
    return medium->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return DV_E_FORMATETC;
}

HRESULT CDataObject::QueryGetData(FORMATETC* wanted)
{
    if (wanted == nullptr)
        return E_INVALIDARG;
    return LookupFormatEtc(wanted) >= 0 ? S_OK : DV_E_FORMATETC;
}

HRESULT CDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out)
{
    if (out != nullptr)
        out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT CDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_NOTIMPL;
}

HRESULT CDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out)
{
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    // The enumerator makes deep copies, so it may outlive this object.
    return CreateEnumFormatEtc(UINT(count), formats, out);
}

HRESULT CDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CDataObject::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CreateDataObject(FORMATETC* formats, STGMEDIUM* media, UINT count, IDataObject** out)
{
    if (out == nullptr || (count > 0 && (formats == nullptr || media == nullptr)))
        return E_INVALIDARG;
    FORMATETC* f = new (std::nothrow) FORMATETC[count];
    STGMEDIUM* m = new (std::nothrow) STGMEDIUM[count];
    // The object gets the arrays still unfilled. If any allocation fails, no destructor runs and
    // the caller still owns its global blocks.
    CDataObject* object = f != nullptr && m != nullptr ? new (std::nothrow) CDataObject(f, m, int(count)) : nullptr;
    if (object == nullptr) {
        delete[] f;
        delete[] m;
        return E_OUTOFMEMORY;
    }
    // Ownership of the blocks passes here, after the last step that can fail.
    for (UINT i = 0; i < count; ++i) {
        f[i] = formats[i];
        m[i] = media[i];
    }
    *out = object;
    return S_OK;
}
