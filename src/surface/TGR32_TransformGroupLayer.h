#pragma once

#include "TGR32_ZelOverlay.h"

#include <memory>
#include <vector>

class TGR32_BitmapHandle;
class TGR32_BitmapStripple;
class TGR32_CoreLayer;

enum TGR32_TransformGroupLayerDragState {
    tgldsNone,
    tgldsMove,
    tgldsSizeL,
    tgldsSizeT,
    tgldsSizeR,
    tgldsSizeB,
    tgldsSizeTL,
    tgldsSizeTR,
    tgldsSizeBL,
    tgldsSizeBR
};
enum TGR32_TransformGroupLayerDragMode { tgldmMove };
enum TGR32_TransformGroupLayerHandle {
    tglhLeftSide = 1 << 0,
    tglhRightSide = 1 << 1,
    tglhTopSide = 1 << 2,
    tglhBottomSide = 1 << 3,
    tglhTLCorner = 1 << 4,
    tglhTRCorner = 1 << 5,
    tglhBLCorner = 1 << 6,
    tglhBRCorner = 1 << 7
};
using TGR32_TransformGroupLayerHandles = int; // a set of TGR32_TransformGroupLayerHandle bits (8 bits stored)
enum TGR32_TransformGroupLayerCenteredMode { tglcmVertical, tglcmHorizontal, tglcmAbsolute };
enum TGR32_TransformGroupLayerAlignedMode {
    tglamLeft,
    tglamTop,
    tglamRight,
    tglamBottom,
    tglamMinWidth,
    tglamMaxWidth,
    tglamMinHeight,
    tglamMaxHeight
};

// The frames of a multi-selection: every member's rotated outline with corner handles. Only moving exists; a
// locked member blocks moving, centring and aligning the whole group.
class TGR32_TransformGroupLayer : public TGR32_ZelOverlay
{
public:
    explicit TGR32_TransformGroupLayer(TGR32_ZelSurface& ASurface);
    ~TGR32_TransformGroupLayer() override;
    QString ClassName() const override { return QStringLiteral("TGR32_TransformGroupLayer"); }

    void AddLayer(TGR32_CoreLayer* ALayer);
    void RemoveLayer(TGR32_CoreLayer* ALayer);
    bool FindLayer(const TGR32_CoreLayer* ALayer) const;
    void ClearLayers();
    // A member is being destroyed: it leaves without being touched (a group move ends).
    void ForgetLayer(const TGR32_CoreLayer* ALayer);
    int LayerCount() const { return int(FLayers.size()); }
    TGR32_CoreLayer* Layers(int AIndex) const { return FLayers.at(size_t(AIndex)); }
    bool AnyLocked() const;

    // Moves the members so that the centre of their union lies on the page centre (per mode); one undo step.
    void Centered(TGR32_TransformGroupLayerCenteredMode AMode);
    // Lines the members up or makes them equally wide or high; one undo step.
    void Aligned(TGR32_TransformGroupLayerAlignedMode AMode);

    bool IsWork() const override { return FIsDrag; }
    TGR32_TransformGroupLayerDragState GetDragState(const QPointF& APos, TZelCursor* ACursor = nullptr) const;
    bool DoHitTest(const QPointF& APos) const override;
    TZelCursor CursorAt(const QPointF& APos) const override;
    bool MouseDown(const TZelPointerEvent& AEvent) override;
    // The steps of a group move (driven by the group move gesture).
    void MouseMove(const QPointF& APos);
    void MouseUp(TZelMouseButton AButton);
    void Paint(QPainter& APainter) const override;

    bool Cropped() const { return FCropped; }
    void SetCropped(bool AValue);
    TGR32_TransformGroupLayerDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TGR32_TransformGroupLayerDragMode AValue);
    TGR32_TransformGroupLayerDragState DragState() const { return FDragState; }
    TGR32_TransformGroupLayerHandles Handles() const { return FHandles; }
    void SetHandles(TGR32_TransformGroupLayerHandles AValue);
    bool RefreshDrag() const { return FRefreshDrag; }
    void SetRefreshDrag(bool AValue);
    TGR32_BitmapStripple& Stipple() const { return *FStipple; }
    TGR32_BitmapHandle& MoveHandle() const { return *FMoveHandle; }
    TGR32_BitmapHandle& TLCornerHandle() const { return *FTLCornerHandle; }
    TGR32_BitmapHandle& TRCornerHandle() const { return *FTRCornerHandle; }
    TGR32_BitmapHandle& BRCornerHandle() const { return *FBRCornerHandle; }
    TGR32_BitmapHandle& BLCornerHandle() const { return *FBLCornerHandle; }

    void LoadSonTags(TZelSonTag* AParent) override;
    void SaveSonTags(TZelSonTag* AParent) const override;

private:
    void StopDrag();
    void PlaceCorners(const TGR32_CoreLayer* ALayer) const;

    bool FCropped = false;
    std::vector<TGR32_CoreLayer*> FLayers;
    TGR32_TransformGroupLayerDragMode FDragMode = tgldmMove;
    TGR32_TransformGroupLayerDragState FDragState = tgldsNone;
    TGR32_TransformGroupLayerHandles FHandles = 255;
    std::unique_ptr<TGR32_BitmapStripple> FStipple;
    std::unique_ptr<TGR32_BitmapHandle> FMoveHandle;
    std::unique_ptr<TGR32_BitmapHandle> FTLCornerHandle;
    std::unique_ptr<TGR32_BitmapHandle> FTRCornerHandle;
    std::unique_ptr<TGR32_BitmapHandle> FBRCornerHandle;
    std::unique_ptr<TGR32_BitmapHandle> FBLCornerHandle;
    bool FIsDrag = false;
    bool FRefreshDrag = true;
    QPointF FMouseShift;
    TFloatRect FLocation;
};
