/*
 * Walks a private array of formats with one position, index, which Next and Skip advance and Reset
 * returns to the start. CreateEnumFormatEtc makes the deep copies that the destructor frees, and
 * Clone goes through it too, so no two enumerators share a target device.
 */
#include "editor/win32/CEnumFormatEtc.h"

#include "editor/win32/FormatCopies.h"

#include <new>

CEnumFormatEtc::CEnumFormatEtc(FORMATETC* f, ULONG n) : count(n), formats(f) {}

CEnumFormatEtc::~CEnumFormatEtc()
{
    for (ULONG i = 0; i < count; ++i)
        CoTaskMemFree(formats[i].ptd);
    delete[] formats;
}

HRESULT CEnumFormatEtc::Next(ULONG celt, FORMATETC* rgelt, ULONG* fetched)
{
    if (celt == 0 || rgelt == nullptr)
        return E_INVALIDARG;
    ULONG copied = 0;
    while (copied < celt && index < count) {
        // Each copy has its own target device, which the receiver must free with CoTaskMemFree.
        CopyFormatEtc(&rgelt[copied], &formats[index]);
        ++copied;
        ++index;
    }
    if (fetched != nullptr)
        *fetched = copied;
    return copied == celt ? S_OK : S_FALSE;
}

HRESULT CEnumFormatEtc::Skip(ULONG celt)
{
    // Far past the end stays past it; the position never wraps round.
    index = celt > ULONG(-1) - index ? ULONG(-1) : index + celt;
    // Landing exactly on the end still succeeds: with one format, Skip(1) from the start gives
    // S_OK and Skip(2) gives S_FALSE.
    return index > count ? S_FALSE : S_OK;
}

HRESULT CEnumFormatEtc::Reset()
{
    index = 0;
    return S_OK;
}

HRESULT CEnumFormatEtc::Clone(IEnumFORMATETC** out)
{
    const HRESULT result = CreateEnumFormatEtc(UINT(count), formats, out);
    // A null out has already come back as E_INVALIDARG, so it is not dereferenced here.
    if (result == S_OK)
        static_cast<CEnumFormatEtc*>(*out)->index = index;
    return result;
}

HRESULT CreateEnumFormatEtc(UINT count, FORMATETC* formats, IEnumFORMATETC** out)
{
    if (count == 0 || formats == nullptr || out == nullptr)
        return E_INVALIDARG;
    FORMATETC* copies = new (std::nothrow) FORMATETC[count];
    if (copies == nullptr)
        return E_OUTOFMEMORY;
    for (UINT i = 0; i < count; ++i)
        CopyFormatEtc(&copies[i], &formats[i]);
    CEnumFormatEtc* enumerator = new (std::nothrow) CEnumFormatEtc(copies, count);
    if (enumerator == nullptr) {
        // No enumerator owns the copies yet, so their target devices are freed here.
        for (UINT i = 0; i < count; ++i)
            CoTaskMemFree(copies[i].ptd);
        delete[] copies;
        return E_OUTOFMEMORY;
    }
    *out = enumerator;
    return S_OK;
}
