#pragma once
// Names a bitmap resource by its integer id.

namespace VSTGUI {

struct CResourceDescription {
    constexpr CResourceDescription(int resourceId) : id(resourceId) {}  // NOLINT: ids convert freely

    int id;
};

}  // namespace VSTGUI
