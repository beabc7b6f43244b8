#pragma once

#include "TZelSurfaceEvent.h"

#include <memory>

class TGR32_ZelSurface;

// One gesture of the surface, from the press that starts it to the release (or cancel) that ends it. The surface
// hands every move and release to the current gesture; a gesture may hand over to the next one by returning it.
class TZelGesture
{
public:
    explicit TZelGesture(TGR32_ZelSurface& ASurface) : FSurface(ASurface) {}
    TZelGesture(const TZelGesture&) = delete;
    TZelGesture& operator=(const TZelGesture&) = delete;
    virtual ~TZelGesture() = default;

    // A pointer move while the gesture runs.
    virtual void Move(const TZelPointerEvent& AEvent) = 0;
    // The release; the gesture ends after it.
    virtual void Release(const TZelPointerEvent& AEvent) = 0;
    // The capture was lost: end as a release where the pointer was last seen.
    virtual void Cancel() = 0;
    // Whether the surface counts the gesture as work (the page keeps its active layer meanwhile).
    virtual bool IsWork() const { return true; }
    virtual TZelCursor Cursor() const { return TZelCursor::Default; }

protected:
    TGR32_ZelSurface& Surface() const { return FSurface; }

private:
    TGR32_ZelSurface& FSurface;
};
