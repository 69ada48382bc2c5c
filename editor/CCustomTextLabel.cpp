#include "editor/CCustomTextLabel.h"

#include "editor/DragPathHandover.h"

#include <cstdlib>
#include <cstring>

namespace VSTGUI {

CCustomTextLabel::CCustomTextLabel(const CRect& r, const char* t, CBitmap* bitmap, long s) : CParamDisplay(r, bitmap, s)
{
    setText(t);
}

CCustomTextLabel::CCustomTextLabel(const CCustomTextLabel& other) : CParamDisplay(other)
{
    setText(other.getText());
}

CCustomTextLabel::~CCustomTextLabel()
{
    freeText();
}

void CCustomTextLabel::draw(CDrawContext* context)
{
    drawText(context, text);
    setDirty(false);
}

bool CCustomTextLabel::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CCustomTextLabel") == 0) || CParamDisplay::isTypeOf(name);
}

CView* CCustomTextLabel::newCopy() const
{
    return new CCustomTextLabel(*this);
}

void CCustomTextLabel::setText(const char* t)
{
    if (t == nullptr ? text == nullptr : text != nullptr && std::strcmp(text, t) == 0)
        return;
    freeText();
    if (t != nullptr) {
        const std::size_t n = std::strlen(t);
        text = static_cast<char*>(std::malloc(n + 1));
        if (text != nullptr)
            std::memcpy(text, t, n + 1);
    }
    setDirty(true);
}

void CCustomTextLabel::freeText()
{
    std::free(text);
    text = nullptr;
}

void CCustomTextLabel::setDragFile(const char* path)
{
    if (path == nullptr)
        path = "";
    std::strncpy(dragFile, path, kDragFileCapacity - 1);
    dragFile[kDragFileCapacity - 1] = 0;
}

}  // namespace VSTGUI

namespace VSTGUI {

void CCustomTextLabel::setPathSource(editor::DragPathHandover* source, uint32_t stamp)
{
    pathSource = source;
    pathStamp = stamp;
}

void CCustomTextLabel::refreshDragFile()
{
    if (pathSource == nullptr)
        return;
    uint32_t stamp = 0;
    const char* path = pathSource->latest(stamp);
    if (stamp == pathStamp && pathStamp != 0)
        setDragFile(path);
}

}  // namespace VSTGUI
