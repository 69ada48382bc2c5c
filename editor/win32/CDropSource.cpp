/*
 * Steers OLE's modal drag loop, which asks it whether to go on when keys or buttons change.
 */
#include "editor/win32/CDropSource.h"

#include <new>

HRESULT CDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    // Tested first, so Escape wins even if the button is up as well.
    if (escapePressed == TRUE)
        return DRAGDROP_S_CANCEL;
    if ((keyState & MK_LBUTTON) == 0)
        return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT CDropSource::GiveFeedback(DWORD)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

HRESULT CreateDropSource(IDropSource** out)
{
    if (out == nullptr)
        return E_INVALIDARG;
    CDropSource* source = new (std::nothrow) CDropSource;
    if (source == nullptr)
        return E_OUTOFMEMORY;
    *out = source;
    return S_OK;
}
