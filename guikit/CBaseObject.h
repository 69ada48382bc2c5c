#pragma once
// Reference counting of views, bitmaps and draw contexts. A new object holds
// one reference; remember adds one, forget drops one and deletes the object
// when none is left. GUI thread only, like everything that is counted.

namespace VSTGUI {

class CBaseObject {
public:
    CBaseObject();
    CBaseObject(const CBaseObject&);  // the copy starts with its own single reference
    CBaseObject& operator=(const CBaseObject&) = delete;
    virtual ~CBaseObject();

    void remember() { ++nbReference; }
    void forget();
    long getNbReference() const { return nbReference; }

private:
    long nbReference = 1;
};

}  // namespace VSTGUI
