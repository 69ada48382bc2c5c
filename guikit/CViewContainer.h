#pragma once
// A view that holds views, in the order they were added (the last on top).
// It draws them, passes a press to the topmost mouse-enabled view under the
// mouse (going on to the views below while they do not handle it), and
// follows the handling view with the moves and the release.
//
// References: addView takes over the view's first reference and adds one
// of its own; removing the view (or deleting the container) gives up both.

#include "guikit/CColor.h"
#include "guikit/CView.h"

#include <vector>

namespace VSTGUI {

class CViewContainer : public CView {
public:
    CViewContainer(const CRect& size, CFrame* frame = nullptr, CBitmap* background = nullptr);
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    virtual bool addView(CView* view);
    // With withForget the container gives up its two references; a view that
    // nobody else holds is then deleted while still attached, so that its
    // destructor can reach its frame. Without, they pass to the caller.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    long getNbViews() const { return long(children.size()); }
    CView* getView(long index) const;

    void setBackgroundColor(const CColor& c) { backgroundColor = c; }
    const CColor& getBackgroundColor() const { return backgroundColor; }

    // The background, then the children, inside the context's clip.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    void onMouseCancel() override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    long notify(CView* sender, const char* message) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    void attached(CView* parent, CFrame* frame) override;
    void removed() override;

    // Calls invalid() on every dirty view inside, at any depth.
    void invalidateDirtyViews();
    // The view holding the current gesture, at this level.
    CView* getMouseDownView() const { return mouseDownView; }
    // Drops every pointer to a view that is being deleted.
    void forgetView(const CView* view);

protected:
    // Children's coordinates start at this corner of the container.
    virtual CPoint childOrigin() const { return size.getTopLeft(); }
    void drawBackground(CDrawContext* context);
    void drawChildren(CDrawContext* context);
    void releaseChild(CView* view, bool withForget);

    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CColor backgroundColor = kBlackCColor;
};

}  // namespace VSTGUI
