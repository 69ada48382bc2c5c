#include "editor/CListView.h"

#include "editor/ListWindow.h"
#include "editor/SelectionStore.h"
#include "guikit/CDrawContext.h"
#include "guikit/CFrame.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>

namespace VSTGUI {

namespace {

constexpr char kArmedEnding[] = "init";
constexpr std::size_t kArmedEndingLength = sizeof kArmedEnding - 1;

}  // namespace

CListView::CListView(const CRect& r, CControlListener* l, long t, CBitmap* bitmap, long s) : CParamDisplay(r, bitmap, s)
{
    setListener(l);
    setTag(t);
    setWantsFocus(true);
}

CListView::CListView(const CListView& other) : CParamDisplay(other) {}

CListView::~CListView()
{
    // Nothing of the list's going reaches the editor's change handler.
    setListener(nullptr);
    CFrame* frame = getFrame();
    if (frame != nullptr && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    // The edit that began when the editor opened ends here, window or not,
    // so that the host always hears begin-edit 44 and end-edit 44 in pairs.
    endEdit();
    if (void* window = listWindow) {
        listWindow = nullptr;
        editor::listwindow::destroy(window);
    }
    onWindowDestroyed();
    // The font outlives a window that went with its parent.
    if (listFont != nullptr)
        editor::listwindow::deleteFont(listFont);
    listFont = nullptr;
    // Whoever tracks focus hears that the list has gone.
    for (CView* v = getParentView() != nullptr ? getParentView() : frame; v != nullptr; v = v->getParentView())
        if (v->notify(this, kMsgLooseFocus) == 1)
            break;
    delete[] patternFolder;
    patternFolder = nullptr;
}

void CListView::draw(CDrawContext*)
{
    if (listWindow != nullptr)
        setDirty(false);
}

CMouseEventResult CListView::onMouseDown(CPoint&, const long& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    if (frame != nullptr && frame->getFocusView() == this)
        return kMouseEventNotHandled;
    if ((getStyle() & kDoubleClickStyle) != 0)
        return (buttons & kDoubleClick) != 0 ? kMouseDownEventHandledButDontNeedMovedOrUpEvents
                                             : kMouseEventNotHandled;
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CListView::takeFocus()
{
    CFrame* frame = getFrame();
    if (listWindow != nullptr || frame == nullptr || frame->getSystemWindow() == nullptr)
        return;
    // The view's rectangle in the frame window's pixels.
    CRect r = getViewSize();
    for (CView* p = getParentView(); p != nullptr; p = p->getParentView())
        if (p->notify(this, kMsgCheckIfViewContainer) == 1)
            r.offset(p->getViewSize().left, p->getViewSize().top);
    if (CDrawContext* context = frame->createDrawContext()) {
        r.offset(context->getOffset().x, context->getOffset().y);
        context->forget();
    }
    editor::listwindow::Placement where;
    where.left = r.left;
    where.top = r.top;
    where.width = r.right - r.left + 1;
    where.height = r.bottom - r.top + 1;
    // Right alignment asks for the compact list; the editor's list is
    // centred, so it shows the report view.
    where.listStyle = getHoriAlign() == kRightText;
    const int height = r.bottom - r.top;
    where.fontHeight = getFont().size < height - 1 ? getFont().size : height - 2;
    void* window = nullptr;
    void* font = nullptr;
    if (!editor::listwindow::create(*this, frame->getSystemWindow(), where, window, font))
        return;
    listWindow = window;
    listFont = font;
}

bool CListView::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CListView") == 0) || CParamDisplay::isTypeOf(name);
}

CView* CListView::newCopy() const
{
    return new CListView(*this);
}

void CListView::setText(const char* t)
{
    if (t == nullptr) {
        if (text[0] != 0) {
            text[0] = 0;
            setDirty(true);
        }
        return;
    }
    if (std::strcmp(t, text) == 0)
        return;
    std::strncpy(text, t, kTextCapacity - 1);
    text[kTextCapacity - 1] = 0;
    setDirty(true);
}

void CListView::getText(char* out) const
{
    if (out != nullptr)
        std::strcpy(out, text);
}

void CListView::setPatternFolder(char* folderText)
{
    delete[] patternFolder;
    patternFolder = folderText;
}

void CListView::markArmed()
{
    if (listWindow != nullptr)
        editor::listwindow::arm(listWindow, this);
}

void CListView::refillWindow(void* window)
{
    if (CListView* list = editor::listwindow::armedList(window))
        list->refill(window);
}

void CListView::refill(void* window)
{
    // A folder text without its ending is no refill; the window stays armed.
    if (patternFolder == nullptr || !str_ends_with(patternFolder, kArmedEnding))
        return;
    editor::listwindow::clear(window);
    patternFolder[std::strlen(patternFolder) - kArmedEndingLength] = 0;
    char path[kFolderTextCapacity] = {};
    std::snprintf(path, sizeof path, "%s\\riff_patterns\\", patternFolder);
    // From here on a new arming asks for a further refill.
    editor::listwindow::disarm(window);

    platform::Folder* folder = platform::openFolder(path);
    if (folder == nullptr)
        return;  // empty, without its column, until the next arming
    editor::listwindow::addColumn(window);
    const editor::GenreFilters shown = filters();
    while (const char* name = platform::nextFolderEntry(folder))
        if (editor::listsPattern(name, shown))
            editor::listwindow::addItem(window, name);
    platform::closeFolder(folder);
}

void CListView::publishSelection(const char* t)
{
    const char* stored = editor::SelectionStore::keep(t);
    if (listWindow != nullptr)
        editor::listwindow::setSelectionProperty(listWindow, stored);
    if (selectionTarget != nullptr)
        selectionTarget->store(stored, std::memory_order_release);
}

void CListView::onWindowDestroyed()
{
    listWindow = nullptr;
    if (selectionTarget != nullptr)
        selectionTarget->store(nullptr, std::memory_order_release);
}

}  // namespace VSTGUI
