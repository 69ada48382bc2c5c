#pragma once
// What a drag out of the editor offers a drop target: formats with their
// data, here the pattern file as a file list (CF_HDROP in global memory).
// It owns the global blocks of its media; each GetData hands out a copy
// that the receiver frees.

#include "platform/win32/ComObject.h"

class CDataObject : public ComObject<IDataObject, &IID_IDataObject> {
public:
    // Takes over formats and media (count each, new[]) and the media's
    // global blocks.
    CDataObject(FORMATETC* formats, STGMEDIUM* media, int count);
    ~CDataObject() override;

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* wanted, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* wanted, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* wanted) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

    // The first offered format of wanted's clipboard format and aspect
    // that shares a medium kind with it (index and device aside); -1.
    int LookupFormatEtc(const FORMATETC* wanted) const;

    FORMATETC* formats;
    STGMEDIUM* media;
    int count;
};

// A new data object holding copies of the count formats and media, whose
// global blocks it takes over: S_OK; E_INVALIDARG without out (or formats
// and media); E_OUTOFMEMORY.
HRESULT CreateDataObject(FORMATETC* formats, STGMEDIUM* media, UINT count, IDataObject** out);
