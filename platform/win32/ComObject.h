#pragma once
// What our COM objects share (the drag's source, the test host's drop
// target): a reference count that starts at 1 and
// moves only by interlocked steps (OLE may hold an object past its drag),
// self-destruction at 0, and QueryInterface for IUnknown and the object's
// own interface. OLE calls them on the thread that made them (for a drag,
// the GUI thread, inside the drag loop).

#include <windows.h>

#include <objidl.h>

template <class Interface, const IID* OwnInterface>
class ComObject : public Interface {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *OwnInterface)) {
            this->AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&referenceCount)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&referenceCount);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

private:
    LONG referenceCount = 1;
};
