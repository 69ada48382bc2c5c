#pragma once
// One numbering for the plug-in's parameter indices and the editor's
// control tags, and the status channels through which the plug-in sets the
// editor's texts.

#include <cstdint>

namespace editor {

enum Tag : int32_t {
    kTagParameter = 0,  // 0..15: the 16 parameter controls
    kTagLastParameter = 15,
    kTagPatternList = 44,
    kTagStatusMemory = 100,
    kTagStatusSoloMode = 101,
    kTagStatusFret = 102,
    kTagStatusArticulation = 103,
    kTagStatusString = 104,
    kTagPlay = 106,
    kTagDragBox = 107,
    kTagFilterRock = 108,
    kTagFilterMetal = 109,
    kTagFilterPop = 110,
    kTagFilterMelody = 111,
    kTagAbout = 200,
};

constexpr int32_t kNumParameterTags = 16;
// setParameter and getParameter know no tag above this one.
constexpr int32_t kLastProtocolTag = kTagFilterMelody;

constexpr bool isParameterTag(int32_t tag)
{
    return tag >= kTagParameter && tag <= kTagLastParameter;
}

constexpr bool isStatusTag(int32_t tag)
{
    return tag >= kTagStatusMemory && tag <= kTagStatusString;
}

constexpr bool isFilterTag(int32_t tag)
{
    return tag >= kTagFilterRock && tag <= kTagFilterMelody;
}

}  // namespace editor
