#pragma once
// A view's hold on a bitmap it shows: one reference for as long as the
// bitmap is set, given up when it is replaced or the view goes. A copied
// view holds the same bitmap with a reference of its own.

namespace VSTGUI {

class CBitmap;

class BitmapHold {
public:
    BitmapHold() = default;
    BitmapHold(const BitmapHold& other) { set(other.bitmap); }
    BitmapHold& operator=(const BitmapHold& other)
    {
        set(other.bitmap);
        return *this;
    }
    ~BitmapHold() { set(nullptr); }

    // True when the bitmap changed.
    bool set(CBitmap* newBitmap);
    CBitmap* get() const { return bitmap; }

private:
    CBitmap* bitmap = nullptr;
};

}  // namespace VSTGUI
