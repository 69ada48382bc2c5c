#pragma once
// The list of formats a drag's data object offers, as a drop target walks
// it: deep copies of the formats and the position of the next one.

#include "platform/win32/ComObject.h"

class CEnumFormatEtc : public ComObject<IEnumFORMATETC, &IID_IEnumFORMATETC> {
public:
    // Takes over formats (count deep copies, new[]).
    CEnumFormatEtc(FORMATETC* formats, ULONG count);
    ~CEnumFormatEtc() override;

    // Copies of up to celt formats from the position on; S_OK when celt
    // were copied, S_FALSE when fewer.
    HRESULT STDMETHODCALLTYPE Next(ULONG celt, FORMATETC* rgelt, ULONG* fetched) override;
    // The position moves on by celt, past the end too (S_FALSE there).
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    // A new enumerator over the same formats at the same position.
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

    ULONG index = 0;
    ULONG count;
    FORMATETC* formats;
};

// A new enumerator over deep copies of count formats, at the first one:
// S_OK; E_INVALIDARG for no formats or no out; E_OUTOFMEMORY.
HRESULT CreateEnumFormatEtc(UINT count, FORMATETC* formats, IEnumFORMATETC** out);
