#pragma once

#include "TGR32_CoreLayer.h"
#include "TGR32_ZelOverlay.h"

#include <QSizeF>

#include <memory>
#include <vector>

class TGR32_BitmapHandle;
class TGR32_BitmapStripple;
class TGR32_CoreLayer;

enum TGR32_TransformLayerDragState {
    tldsNone,
    tldsRotate,
    tldsMove,
    tldsSizeL,
    tldsSizeT,
    tldsSizeR,
    tldsSizeB,
    tldsSizeTL,
    tldsSizeTR,
    tldsSizeBL,
    tldsSizeBR,
    tldsSubMove,
    tldsClose,
    tldsChangePhoto
};
enum TGR32_TransformLayerDragMode {
    tldmFree,
    tldmFreeProportion,
    tldmCenter,
    tldmCenterProportion,
    tldmMixed,
    tldmNone
};
enum TGR32_TransformLayerHandle {
    tlhRotate = 1 << 0,
    tlhLeftSide = 1 << 1,
    tlhRightSide = 1 << 2,
    tlhTopSide = 1 << 3,
    tlhBottomSide = 1 << 4,
    tlhTLCorner = 1 << 5,
    tlhTRCorner = 1 << 6,
    tlhBLCorner = 1 << 7,
    tlhBRCorner = 1 << 8,
    tlhSubMove = 1 << 9,
    tlhClose = 1 << 10,
    tlhChangePhoto = 1 << 11
};
using TGR32_TransformLayerHandles = int; // a set of TGR32_TransformLayerHandle bits (16 bits stored)

// A resize by a side or corner handle.
inline bool IsSizingState(TGR32_TransformLayerDragState AState)
{
    return AState >= tldsSizeL && AState <= tldsSizeBR;
}

// The frame the user drags to move, resize and rotate the one selected page layer, and to slide a cropped photo
// inside its frame. During a gesture the frame changes its own rectangle and angle and pushes them to the edited
// layer with the history off; the release puts the layer's starting values back silently and applies the final
// ones through the layer's setters, so that one gesture leaves exactly the undo steps of its final change.
class TGR32_TransformLayer : public TGR32_ZelOverlay
{
public:
    explicit TGR32_TransformLayer(TGR32_ZelSurface& ASurface);
    ~TGR32_TransformLayer() override;
    QString ClassName() const override { return QStringLiteral("TGR32_TransformLayer"); }

    // The edited layer (null: none); the frame shows exactly while a visible layer is set.
    TGR32_CoreLayer* Layer() const { return FLayer; }
    void SetLayer(TGR32_CoreLayer* AValue);
    // The layer is being destroyed: the frame lets go of it without touching it (any gesture on it ends).
    void ForgetLayer(const TGR32_CoreLayer* ALayer);
    // Resize, photo slide or rotation running (a plain move is not work: the page may change its active layer).
    bool IsWork() const override;
    bool IsDrag() const { return FIsDrag; }
    bool IsRotate() const { return FIsRotate; }
    TGR32_TransformLayerDragState DragState() const { return FDragState; }
    // Ctrl held: the secondary drag mode; else the primary one.
    void SwapDragMode(bool ASwap);

    // The state under a viewport point (of the last Build) and the cursor it shows.
    TGR32_TransformLayerDragState GetDragState(const QPointF& APos, TZelCursor* ACursor = nullptr) const;
    bool DoHitTest(const QPointF& APos) const override;
    TZelCursor CursorAt(const QPointF& APos) const override;
    // A press: starts the gesture of the state under the point (a move, resize, rotation or photo slide).
    bool MouseDown(const TZelPointerEvent& AEvent) override;
    // The steps of a pointer move, shared by the frame's gestures: BeginStep answers false when the move changes
    // nothing (no layer, no gesture, a locked layer, no motion) and gives the delta in page axes and in the
    // layer's own axes; each gesture then does its own step; EndStep pushes the result and places the handles.
    bool BeginStep(QPointF& APos, TFloatPoint& ADelta, TFloatPoint& ALocal);
    void StepMove(const TFloatPoint& ADelta);
    void StepResize(TFloatPoint ALocal);
    void StepSubMove(const TFloatPoint& ALocal);
    void StepRotate(QPointF& APos);
    void EndStep(const QPointF& APos);
    // The release: the final values become one undo step.
    void MouseUp(TZelMouseButton AButton);
    // Whether the photo slide handle is offered for the edited layer.
    bool SubMoveAvailable() const;
    // Places handles and guide points from the location and angle (keeping the anchor handle where it was).
    void Build();
    // Only places the handles and guide points (for painting after the viewport changed).
    void PlaceHandles() const;
    void Paint(QPainter& APainter) const override;

    // The resize rule of the drag mode for one step: changes AR by the layer-axis delta ALocal; the core drag
    // state of the step (cldsNone in tldmNone).
    TGR32_CoreLayerDragState ResizeByDragMode(const TFloatPoint& ALocal, TFloatRect& AR);

    const TFloatRect& Location() const { return FLocation; }
    const TFloatRect& Position() const { return FPosition; }
    float Angle() const { return FAngle; }
    void SetAngle(float AValue);
    float AngleStep() const { return FAngleStep; }
    void SetAngleStep(float AValue);
    float AngleNoise() const { return FAngleNoise; }
    void SetAngleNoise(float AValue);
    bool Cropped() const { return FCropped; }
    void SetCropped(bool AValue);
    bool Fliped() const { return FFliped; }
    void SetFliped(bool AValue);
    bool OutOfPage() const { return FOutOfPage; }
    void SetOutOfPage(bool AValue);
    bool GuideDraw() const { return FGuideDraw; }
    void SetGuideDraw(bool AValue);
    float GuideLength() const { return FGuideLength; }
    void SetGuideLength(float AValue);
    TGR32_TransformLayerDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TGR32_TransformLayerDragMode AValue) { FDragMode = AValue; }
    TGR32_TransformLayerDragMode PrimaryDragMode() const { return FPrimaryDragMode; }
    void SetPrimaryDragMode(TGR32_TransformLayerDragMode AValue);
    TGR32_TransformLayerDragMode SecondaryDragMode() const { return FSecondaryDragMode; }
    void SetSecondaryDragMode(TGR32_TransformLayerDragMode AValue);
    const TFloatPoint& MinSize() const { return FMinSize; }
    // The minimum size is always 2 x 2, whatever is given.
    void SetMinSize(const TFloatPoint& AValue);
    TGR32_TransformLayerHandles Handles() const { return FHandles; }
    void SetHandles(TGR32_TransformLayerHandles AValue);
    float RotateOffset() const { return FRotateOffset; }
    void SetRotateOffset(float AValue);
    bool RefreshDrag() const { return FRefreshDrag; }
    void SetRefreshDrag(bool AValue);
    bool RefreshRotate() const { return FRefreshRotate; }
    void SetRefreshRotate(bool AValue);
    int MagnetMode() const { return FMagnetMode; }
    void SetMagnetMode(int AValue) { FMagnetMode = AValue; }
    float MagnetDistance() const { return FMagnetDistance; }
    void SetMagnetDistance(float AValue) { FMagnetDistance = AValue; }
    bool MagnetBySizeEnabled() const { return FMagnetBySizeEnabled; }
    void SetMagnetBySizeEnabled(bool AValue) { FMagnetBySizeEnabled = AValue; }
    bool CanMove() const { return FCanMove; }
    void SetCanMove(bool AValue) { FCanMove = AValue; }
    const TFloatPoint& Proportion() const { return FProportion; }
    TGR32_TransformLayerDragState AlignedHandle() const { return FAlignedHandle; }
    const QPointF& MouseShift() const { return FMouseShift; }
    // The snap marker (viewport): a point and up to two guide lines through it.
    bool UseHighlightPoint() const { return FUseHighlightPoint; }
    const TFloatPoint& HighlightPoint() const { return FHighlightPoint; }
    bool UseHighlightLine0() const { return FUseHighlightLine0; }
    bool UseHighlightLine1() const { return FUseHighlightLine1; }
    void ClearHighlights();
    // Whether ALayer takes part in snapping under the magnet mode.
    bool IsMagnetCandidate(const TGR32_CoreLayer* ALayer) const;

    TGR32_BitmapStripple& Stipple() const { return *FStipple; }
    TGR32_BitmapHandle& SubMoveHandle() const { return *FSubMoveHandle; }
    TGR32_BitmapHandle& MoveHandle() const { return *FMoveHandle; }
    TGR32_BitmapHandle& RotateHandle() const { return *FRotateHandle; }
    TGR32_BitmapHandle& HighlightPointHandle() const { return *FHighlightPointHandle; }
    TGR32_BitmapHandle& TLCornerHandle() const { return *FTLCornerHandle; }
    TGR32_BitmapHandle& TRCornerHandle() const { return *FTRCornerHandle; }
    TGR32_BitmapHandle& BRCornerHandle() const { return *FBRCornerHandle; }
    TGR32_BitmapHandle& BLCornerHandle() const { return *FBLCornerHandle; }
    TGR32_BitmapHandle& TSideHandle() const { return *FTSideHandle; }
    TGR32_BitmapHandle& RSideHandle() const { return *FRSideHandle; }
    TGR32_BitmapHandle& BSideHandle() const { return *FBSideHandle; }
    TGR32_BitmapHandle& LSideHandle() const { return *FLSideHandle; }
    // The guide points of the last Build (viewport), from the top-left corner clockwise.
    const TFloatPoint* GuidePoints() const { return FGuidePoint; }

    void LoadSonTags(TZelSonTag* AParent) override;
    void SaveSonTags(TZelSonTag* AParent) const override;

private:
    void RefreshLayer();
    // The common tail of a move or resize step: minimum size, the layer's say, page containment, grid, snapping.
    void ApplyDragStep(TFloatRect AR, TFloatPoint ADelta, TFloatPoint ALocal, TGR32_CoreLayerDragState ACoreState);
    // Handle points and guide points of a rectangle and angle (viewport).
    void MapLocal(float AX, float AY, TFloatPoint& AOut) const;
    TFloatPoint HandlePoint(TGR32_TransformLayerDragState AState) const;
    bool InPageRect(const TFloatRect& AR, float ATolerance) const;
    QSizeF PageSize() const;
    void MagnetMove(TFloatRect& AR);
    void MagnetResize(TFloatRect& AR);
    float MagnetAngle(float AAngle);
    // The visible magnet candidates of the active page other than the edited layer, bottom first.
    std::vector<TGR32_CoreLayer*> MagnetCandidates() const;
    void PaintHighlights(QPainter& APainter) const;

    TGR32_CoreLayer* FLayer = nullptr;
    float FAngle = 0;
    float FAngleStep = 90;
    float FAngleNoise = 2.5f;
    bool FCropped = false;
    bool FFliped = false;
    TFloatPoint FMinSize{1, 1};
    TFloatRect FPosition;
    TFloatRect FLocation;
    TGR32_TransformLayerDragMode FDragMode = tldmFree;
    TGR32_TransformLayerDragMode FPrimaryDragMode = tldmFree;
    TGR32_TransformLayerDragMode FSecondaryDragMode = tldmFreeProportion;
    TGR32_TransformLayerDragState FDragState = tldsNone;
    TFloatPoint FProportion{1, 1};
    bool FOutOfPage = true;
    bool FGuideDraw = false;
    float FGuideLength = 5000;
    mutable TFloatPoint FGuidePoint[8];
    float FRotateOffset = 50;
    TGR32_TransformLayerHandles FHandles = 4095;
    std::unique_ptr<TGR32_BitmapStripple> FStipple;
    std::unique_ptr<TGR32_BitmapHandle> FSubMoveHandle;
    std::unique_ptr<TGR32_BitmapHandle> FMoveHandle;
    std::unique_ptr<TGR32_BitmapHandle> FRotateHandle;
    std::unique_ptr<TGR32_BitmapHandle> FTLCornerHandle;
    std::unique_ptr<TGR32_BitmapHandle> FTRCornerHandle;
    std::unique_ptr<TGR32_BitmapHandle> FBRCornerHandle;
    std::unique_ptr<TGR32_BitmapHandle> FBLCornerHandle;
    std::unique_ptr<TGR32_BitmapHandle> FTSideHandle;
    std::unique_ptr<TGR32_BitmapHandle> FRSideHandle;
    std::unique_ptr<TGR32_BitmapHandle> FBSideHandle;
    std::unique_ptr<TGR32_BitmapHandle> FLSideHandle;
    TGR32_TransformLayerDragState FAlignedHandle = tldsNone;
    bool FIsDrag = false;
    bool FIsRotate = false;
    bool FRefreshDrag = true;
    bool FRefreshRotate = true;
    QPointF FMouseShift;
    std::unique_ptr<TGR32_BitmapHandle> FHighlightPointHandle;
    TFloatPoint FHighlightPoint;
    bool FUseHighlightPoint = false;
    TFloatPoint FHighlightDir0;
    bool FUseHighlightLine0 = false;
    TFloatPoint FHighlightDir1;
    bool FUseHighlightLine1 = false;
    int FMagnetMode = 0;
    float FMagnetDistance = 5;
    bool FMagnetBySizeEnabled = false;
    bool FCanMove = true;
    // Set while the frame pushes its values to the layer (the layer's notification comes back to SetLayer).
    bool FRefreshing = false;
};
