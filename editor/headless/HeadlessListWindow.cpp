// The pattern list's native window without an OS: the items of a sorted
// report list, its column, the user-data word, the "TestProp" property, the
// focused item, and a paint flag. It lives as a child of the kit's headless
// frame window, paints when the frame's window paints and goes with it.

#include "editor/CListView.h"
#include "editor/ListWindow.h"
#include "editor/SelectionStore.h"
#include "editor/headless/ListTesting.h"
#include "guikit/KitCounters.h"
#include "guikit/headless/HeadlessWindow.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace editor {

namespace {

// The control's own item buffer: 255 bytes with the terminator.
constexpr std::size_t kItemTextCapacity = SelectionStore::kMaxNameLength + 1;

class HeadlessListWindow : public VSTGUI::headless::ChildWindow {
public:
    HeadlessListWindow(VSTGUI::CListView& list, VSTGUI::headless::HeadlessWindow* parent,
                       const listwindow::Placement& where)
        : owner(&list), parent(parent), where(where)
    {
        parent->addChild(this);
        VSTGUI::countCreated(VSTGUI::KitResource::window);
    }

    void paintIfAsked() override
    {
        if (asked)
            paint();
    }
    void parentDestroyed() override
    {
        parent = nullptr;
        destroy();
    }

    // As DestroyWindow: WM_DESTROY (the property goes, the list hears of
    // it), then the window is gone.
    void destroy()
    {
        if (parent != nullptr)
            parent->removeChild(this);
        property = nullptr;
        if (owner != nullptr)
            owner->onWindowDestroyed();
        VSTGUI::countDeleted(VSTGUI::KitResource::window);
        delete this;
    }

    void paint()
    {
        asked = false;
        VSTGUI::CListView::refillWindow(this);
    }

    // The control inserts in ascending order, case aside.
    void insert(const char* name)
    {
        const std::string text(name);
        auto at = std::upper_bound(items.begin(), items.end(), text, [](const std::string& a, const std::string& b) {
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        });
        items.insert(at, text);
        asked = true;
    }

    // After the control has handled a click or key: the focused item's
    // text, in the control's own buffer, goes to the list.
    void pointed()
    {
        if (focused < 0 || focused >= int(items.size()))
            return;
        char text[kItemTextCapacity] = {};
        std::strncpy(text, items[std::size_t(focused)].c_str(), kItemTextCapacity - 1);
        if (owner != nullptr)
            owner->publishSelection(text);
    }

    VSTGUI::CListView* owner;
    VSTGUI::headless::HeadlessWindow* parent;
    listwindow::Placement where;
    VSTGUI::CListView* userData = nullptr;
    const char* property = nullptr;
    std::vector<std::string> items;
    bool column = false;
    bool asked = true;  // a new window paints
    bool focus = false;
    int focused = -1;
    int refills = 0;
};

HeadlessListWindow* of(void* window)
{
    return static_cast<HeadlessListWindow*>(window);
}

// Stands for the font handle; its size is what a test can read.
struct HeadlessFont {
    int height;
};

}  // namespace

namespace listwindow {

bool create(VSTGUI::CListView& list, void* parent, const Placement& where, void*& window, void*& font)
{
    if (parent == nullptr)
        return false;
    auto* w = new HeadlessListWindow(list, static_cast<VSTGUI::headless::HeadlessWindow*>(parent), where);
    font = new HeadlessFont{where.fontHeight};
    VSTGUI::countCreated(VSTGUI::KitResource::font);
    arm(w, &list);
    w->focus = true;
    window = w;
    return true;
}

void destroy(void* window)
{
    if (window != nullptr)
        of(window)->destroy();
}

void deleteFont(void* font)
{
    if (font == nullptr)
        return;
    delete static_cast<HeadlessFont*>(font);
    VSTGUI::countDeleted(VSTGUI::KitResource::font);
}

void arm(void* window, VSTGUI::CListView* list)
{
    of(window)->userData = list;
    of(window)->asked = true;
}

void disarm(void* window)
{
    of(window)->userData = nullptr;
}

VSTGUI::CListView* armedList(void* window)
{
    return of(window)->userData;
}

void clear(void* window)
{
    HeadlessListWindow* w = of(window);
    w->items.clear();
    w->column = false;
    w->focused = -1;
    w->asked = true;
    ++w->refills;
}

void addColumn(void* window)
{
    of(window)->column = true;
}

void addItem(void* window, const char* name)
{
    of(window)->insert(name);
}

void setSelectionProperty(void* window, const char* stored)
{
    of(window)->property = stored;
}

const char* selectionProperty(void* window)
{
    return of(window)->property;
}

}  // namespace listwindow

namespace headless {

std::vector<std::string> items(void* window)
{
    return window != nullptr ? of(window)->items : std::vector<std::string>();
}

bool hasColumn(void* window)
{
    return window != nullptr && of(window)->column;
}

listwindow::Placement placement(void* window)
{
    return window != nullptr ? of(window)->where : listwindow::Placement();
}

bool wantsPaint(void* window)
{
    return window != nullptr && of(window)->asked;
}

void paint(void* window)
{
    if (window != nullptr)
        of(window)->paint();
}

int refills(void* window)
{
    return window != nullptr ? of(window)->refills : 0;
}

void clickItem(void* window, int index)
{
    if (window == nullptr)
        return;
    HeadlessListWindow* w = of(window);
    w->focus = true;
    if (index >= 0 && index < int(w->items.size()))
        w->focused = index;
    w->pointed();
}

void keyDown(void* window, Key key)
{
    if (window == nullptr)
        return;
    HeadlessListWindow* w = of(window);
    const int last = int(w->items.size()) - 1;
    if (key == Key::down && last >= 0)
        w->focused = std::min(w->focused + 1, last);
    else if (key == Key::up && last >= 0)
        w->focused = std::max(w->focused - 1, 0);
    w->pointed();
}

int focusedItem(void* window)
{
    return window != nullptr ? of(window)->focused : -1;
}

void insertItem(void* window, const char* text)
{
    if (window != nullptr)
        of(window)->insert(text);
}

bool hasFocus(void* window)
{
    return window != nullptr && of(window)->focus;
}

}  // namespace headless
}  // namespace editor
