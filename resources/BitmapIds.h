#pragma once
// The editor's bitmaps: compiled into the DLL under these integer ids
// (resources/Zendrasil.rc) and read from this folder by the headless kit in
// native tests. 24-bit, uncompressed; an on/off bitmap holds its OFF frame
// over its ON frame. tools/make-art paints them.
//
// The handles (4, 5, 8, 10) are drawn except where they hold the key colour
// (255, 0, 255); no other bitmap uses it. The background's knob scales mark
// a 270 degree sweep: value 0 at seven o'clock, 0.5 at twelve, 1 at five
// o'clock, clockwise, with the handle on a circle inside the knob's
// rectangle, on the cap painted under it.

namespace resources {

struct BitmapFile {
    int id;
    const char* file;  // in resources/
    int width;
    int height;
};

constexpr int kKnobHandleBitmap = 4;
constexpr int kPortamentoHandleBitmap = 5;
constexpr int kSwitchBitmap = 6;
constexpr int kAboutBitmap = 7;
constexpr int kSliderHandleBitmap = 8;
constexpr int kBackgroundBitmap = 9;
constexpr int kSmallHandleBitmap = 10;
constexpr int kPlayBitmap = 11;
constexpr int kFilterBitmap = 12;

constexpr BitmapFile kBitmapFiles[] = {
    {kKnobHandleBitmap, "knob_handle.bmp", 8, 8},
    {kPortamentoHandleBitmap, "portamento_handle.bmp", 17, 19},
    {kSwitchBitmap, "switch.bmp", 25, 24},
    {kAboutBitmap, "about.bmp", 600, 362},
    {kSliderHandleBitmap, "slider_handle.bmp", 8, 8},
    {kBackgroundBitmap, "background.bmp", 800, 362},
    {kSmallHandleBitmap, "small_handle.bmp", 4, 4},
    {kPlayBitmap, "play.bmp", 25, 24},
    {kFilterBitmap, "filter.bmp", 25, 24},
};

}  // namespace resources
