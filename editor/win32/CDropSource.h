#pragma once
// The editor's side of a drag loop: Escape cancels, letting go of the left
// button drops, and the system's cursors show what a target would do.

#include "platform/win32/ComObject.h"

#include <oleidl.h>

class CDropSource : public ComObject<IDropSource, &IID_IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;
};

// A new drop source: S_OK; E_INVALIDARG without out; E_OUTOFMEMORY.
HRESULT CreateDropSource(IDropSource** out);
