#pragma once

#include "TZelSurfaceEvent.h"
#include "ZelGeometry.h"

#include <QPointF>
#include <QString>

class QPainter;
class TGR32_CoreProject;
class TGR32_ZelSurface;
class TZelSonTag;

// Base of the overlays the surface draws above the page: the frame tools, the rubber band, the grid. An overlay is
// never part of a document; it belongs to one surface, sits at a place of the surface's stacking order and sees
// the page through the project's overlay viewport (viewport = page x scale + shift, per axis).
class TGR32_ZelOverlay
{
public:
    explicit TGR32_ZelOverlay(TGR32_ZelSurface& ASurface);
    TGR32_ZelOverlay(const TGR32_ZelOverlay&) = delete;
    TGR32_ZelOverlay& operator=(const TGR32_ZelOverlay&) = delete;
    virtual ~TGR32_ZelOverlay();
    virtual QString ClassName() const = 0;

    TGR32_ZelSurface& Surface() const { return FSurface; }
    TGR32_CoreProject& Project() const;

    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    // A gesture of this overlay is running.
    virtual bool IsWork() const { return false; }
    // Whether a press at the viewport point would be taken, and the cursor it shows there.
    virtual bool DoHitTest(const QPointF& APos) const
    {
        (void)APos;
        return false;
    }
    virtual TZelCursor CursorAt(const QPointF& APos) const
    {
        (void)APos;
        return TZelCursor::Default;
    }
    // A press the surface hands over (the overlay's hit test held); true when a gesture started or it was used.
    virtual bool MouseDown(const TZelPointerEvent& AEvent)
    {
        (void)AEvent;
        return false;
    }
    virtual void Paint(QPainter& APainter) const { (void)APainter; }

    // Stacking among the surface's overlays.
    void Up();
    void Down();
    void BringToFront();

    // Settings kept in the environment file under a tag named after the class.
    virtual void LoadSonTags(TZelSonTag* AParent);
    virtual void SaveSonTags(TZelSonTag* AParent) const;

    // The overlay viewport of the project.
    void Viewport(TFloatPoint& AScale, TFloatPoint& AShift) const;
    QPointF PageToViewport(const TFloatPoint& APoint) const;
    TFloatPoint ViewportToPage(const QPointF& APoint) const;

protected:
    // Any other child tag of the overlay's settings, and the end of writing them (for derived overlays).
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag) { (void)ATag; }
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const { (void)AParent; }
    // Asks the owner to repaint.
    void Changed() const;
    // The settings' setters: store AValue and ask for a repaint, only when it differs.
    template <class T>
    void ChangeSetting(T& AField, const T& AValue)
    {
        if (AField == AValue)
            return;
        AField = AValue;
        Changed();
    }

private:
    TGR32_ZelSurface& FSurface;
    bool FVisible = false;
};
