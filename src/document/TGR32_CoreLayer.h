#pragma once

#include "GR32.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_HistoryValue.h"
#include "TGR32_UsesFile.h"
#include "ZelGeometry.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class TBitmap32;
class TGR32_Bitmap;
class TGR32_BitmapHandle;
class TGR32_BitmapStripple;
class TGR32_CorePage;
class TGR32_CoreProject;
class TGR32_FilterCollection;
class TGR32_History;
class TGR32_HistoryNote;
class TGR32_LayerCollection;
class TGR32_MultiShape;
class TGR32_SoftShadow;
class TZelSonTag;

enum TGR32_CoreLayerHandle { clhTLCorner = 1, clhTRCorner = 2, clhBLCorner = 4, clhBRCorner = 8 };
using TGR32_CoreLayerHandles = int; // a set of TGR32_CoreLayerHandle bits
enum TGR32_CoreLayerHighlight { hlContour = 1, hlHeight = 2, hlWidth = 4 };
enum TGR32_CoreLayerCenteredMode { clcmVertical, clcmHorizontal, clcmAbsolute };
enum TGR32_CoreLayerDragState {
    cldsNone,
    cldsSizeL,
    cldsSizeT,
    cldsSizeR,
    cldsSizeB,
    cldsSizeTL,
    cldsSizeTR,
    cldsSizeBL,
    cldsSizeBR
};

// Base of everything placed on a page: a positioned rectangle (page pixels of the page's current pixel size; Left >
// Right or Top > Bottom mirrors that axis) turned by an angle about its centre, with an opacity, a lock, a soft
// shadow, a filter list, an outline shape, corner handles and a cached rendered bitmap.
//
// Subclasses say how the cached bitmap is rendered (DoRebuild) and which tags they add (LoadSonTagsUnknown /
// SaveSonTagsUnknown). The cached bitmap is rebuilt lazily when the layer paints and is marked (Rebuild()); a pure
// move keeps it, a size change, canvas resize or content change marks it.
//
// Ownership: the layer collection of a page owns its layers. Delete() only flags a layer (it stays in the
// collection, invisible, so that undo can bring it back); the history destroys it for good when the deletion becomes
// permanent or its creation is discarded.
//
// Threads: everything runs on the project's thread, except the rebuild of a picture layer handed to the loading
// pool, which runs while the project's thread leaves that layer alone.
class TGR32_CoreLayer : public TGR32_HistoryObject
{
public:
    using TFactory = std::function<TGR32_CoreLayer*(TGR32_LayerCollection* ACollection)>;

    // Joins the collection at the top and records ".Create".
    explicit TGR32_CoreLayer(TGR32_LayerCollection* ACollection);
    TGR32_CoreLayer(const TGR32_CoreLayer&) = delete;
    TGR32_CoreLayer& operator=(const TGR32_CoreLayer&) = delete;
    ~TGR32_CoreLayer() override;
    QString ClassName() const override { return QStringLiteral("TGR32_CoreLayer"); }

    // The registry of layer classes that pages create by name when they read their tags.
    static void RegisterClass(const QString& AClassName, TFactory AFactory);
    static bool IsLayerClass(const QString& AClassName);
    // A new layer of the named class on top of ACollection; null for a name that is not registered.
    static TGR32_CoreLayer* CreateByName(const QString& AClassName, TGR32_LayerCollection* ACollection);

    TGR32_LayerCollection* LayerCollection() const { return FLayerCollection; }
    TGR32_CorePage* Page() const { return FPage; }
    TGR32_CoreProject* Project() const { return FProject; }
    TGR32_History* History() const { return FHistory; }

    // Copies caption, angle, location, opacity, lock, shadow, filters and outline shape of another layer (one step).
    virtual void Assign(const TGR32_CoreLayer* ASource);
    // Tells the collection (and so the page and the transform tools) that the layer changed.
    virtual void Changed();
    virtual void Delete();

    int Index() const;
    virtual void SetIndex(int AValue);
    bool Deleted() const { return FDeleted; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    // The layer options of the raster layer (bit 1: visible); recorded as ".LayerOptions".
    int LayerOptions() const { return FVisible ? 1 : 0; }
    virtual void SetLayerOptions(int AValue);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    bool Lock() const { return FLock; }
    void SetLock(bool AValue);
    float Angle() const { return FAngle; }
    void SetAngle(float AValue);
    TGR32_CoreLayerHandles Handles() const { return FHandles; }
    void SetHandles(TGR32_CoreLayerHandles AValue);
    uint8_t MasterAlpha() const;
    void SetMasterAlpha(int AValue);
    bool AlphaHit() const { return FAlphaHit; }
    void SetAlphaHit(bool AValue);
    int AlphaHitSize() const { return FAlphaHitSize; }
    void SetAlphaHitSize(int AValue);
    bool FastRebuild() const { return FFastRebuild; }
    void SetFastRebuild(bool AValue) { FFastRebuild = AValue; }
    int Highlight() const { return FHighlight; }
    void SetHighlight(int AValue) { FHighlight = AValue; }
    float SaveAngle() const { return FSaveAngle; }
    void SetSaveAngle(float AValue) { FSaveAngle = AValue; }
    const TFloatRect& SaveLocation() const { return FSaveLocation; }
    void SetSaveLocation(const TFloatRect& AValue) { FSaveLocation = AValue; }

    // The location in page pixels (of the page's current pixel size).
    const TFloatRect& Location() const { return FLocation; }
    // The location setter: ignored while locked; keeps the minimum size around the current centre; records
    // ".Location" and its four sides; a pure move keeps the cached bitmap.
    virtual void SetLocation(const TFloatRect& AValue);
    // Sets the location without history, minimum size or notification (page re-placing, loading).
    void SetLocationDirect(const TFloatRect& AValue);
    // The location mapped through the viewport the layer is painted with (canvas pixels).
    TFloatRect GetAdjustedLocation() const;
    // The viewport the layer is painted with (see TGR32_CorePage::LayerViewport).
    void GetViewport(TFloatPoint& AScale, TFloatPoint& AShift) const;

    virtual void LocationFull();
    void LocationDefault();
    virtual void LocationDefault(int& AX, int& AY);
    virtual void Centered(TGR32_CoreLayerCenteredMode AMode);
    // Called by the transform tool before it applies a size: keeps the size at the minimum unless mirroring is
    // allowed (AFliped) or the size is already large enough.
    virtual void OnResize(TFloatRect& ANewSize, const TFloatRect& AOldSize, TGR32_CoreLayerDragState ADragState,
                          bool AFliped = false);
    virtual void OnRotate(float ANewAngle, float AOldAngle);

    // Stacking among the layers that are not deleted.
    void Up();
    void Down();
    bool UpEnable() const;
    bool DownEnable() const;
    bool BringToFrontEnable() const { return UpEnable(); }
    bool SendToBackEnable() const { return DownEnable(); }
    // The layer is the transform tool's layer or in the group selection.
    bool IsEnable() const;

    // Posts a change key on the project.
    void RebuildEvent(const QString& AKey) const;
    // Marks the cached bitmap for rebuild.
    void Rebuild() { ++FRebuildCount; }
    int RebuildCount() const { return FRebuildCount; }
    bool NeedsRebuild() const { return FRebuildCount > 0; }
    // Marks the cached bitmap for placing its content again: only the layer's turn changed. A class that keeps its
    // content turns that again; the others rebuild.
    void RebuildPlacement() { ++FPlacementCount; }

    // Before a page paints for output: a layer that can rebuild on the loading pool queues itself there.
    virtual void PrepareForThreadPaint(QPoint APageSize) { (void)APageSize; }
    // Paints the layer (rebuilding its cached bitmap when marked) into ABuffer, the canvas.
    virtual void Paint(TBitmap32& ABuffer);
    // For output painted in bands (the page's PaintToBands): the canvas row Paint draws the layer's top row at, at
    // the page's current viewport, known from the location and turn before the layer is built; and whether Paint
    // draws the layer's bitmap at its bounds (a class that paints otherwise, the crop tool's shade, says no).
    int CanvasTop() const;
    virtual bool DrawsBitmapAtBounds() const { return true; }
    // Frees the bitmap after output as Paint does after drawing for output (unless the page keeps it for the bands
    // still to come).
    void FreeOutputBitmap();
    // Hit tests in canvas pixels.
    virtual bool DoHitTest(int AX, int AY) const;
    bool HitTestLocation(float AX, float AY) const;
    bool HitTestLocation(const QRect& ARect) const;
    bool HitTestBitmap(int AX, int AY) const;
    bool HitTestBitmap(const QRect& ARect) const;

    virtual void GetUsesFile(TGR32_UsesFileList& AList) const;
    // The axis-aligned bounds of the four rotated corners (page pixels).
    TFloatRect GetLocationRotate() const { return FBoundSize; }
    const TFloatRect& BoundSize() const { return FBoundSize; }
    // The four corners TL, TR, BR, BL of a location turned by an angle (page pixels).
    void RecalculateBBCorners(const TFloatRect& ATempLocation, float ATempAngle, TFloatPoint ACorners[4]) const;
    TFloatPoint LocationTLPoint() const { return FCorners[0]; }
    TFloatPoint LocationTRPoint() const { return FCorners[1]; }
    TFloatPoint LocationBRPoint() const { return FCorners[2]; }
    TFloatPoint LocationBLPoint() const { return FCorners[3]; }

    TGR32_Bitmap& Bitmap() const { return *FBitmap; }
    // Frees what the layer keeps for painting besides its bitmap (a picture layer's loaded images, a clipart's
    // pictures); the next paint makes it again. Also called when undo or redo deletes the layer.
    virtual void DropImages() {}
    TGR32_SoftShadow& Shadow() const { return *FShadow; }
    TGR32_SoftShadow* GetShadow() const { return FShadow.get(); }
    TGR32_FilterCollection& Filters() const { return *FFilters; }
    TGR32_MultiShape& Shape() const { return *FShape; }
    TGR32_BitmapStripple& Stipple() const { return *FStipple; }
    TGR32_BitmapHandle& TLCornerHandle() const { return *FTLCornerHandle; }
    TGR32_BitmapHandle& TRCornerHandle() const { return *FTRCornerHandle; }
    TGR32_BitmapHandle& BRCornerHandle() const { return *FBRCornerHandle; }
    TGR32_BitmapHandle& BLCornerHandle() const { return *FBLCornerHandle; }

    // Tags of the layer under AParent (named after the class by the page).
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

    // The undo handler of the layer's own keys.
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

protected:
    // Called once before the tags of a layer are read (a subclass resets what a file may leave out).
    virtual void BeginLoadSonTags() {}
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;
    // Renders the cached bitmap; the base stores the canvas size, recomputes the corners and clears the mark.
    virtual void DoRebuild();
    // Whether Paint must call DoRebuild although the mark is clear (a picture layer whose rebuild a thread did).
    virtual bool PendingRebuild() const { return false; }
    // Renders the cached bitmap after RebuildPlacement alone; the base rebuilds it all.
    virtual void DoRebuildPlacement() { DoRebuild(); }
    virtual void ShapeChanged();
    virtual void RecalculateCorners();
    // The change operations (record and apply).
    virtual void ChangeIndex(int AValue);
    virtual void ChangeCaption(const QString& AValue);
    virtual void ChangeLock(bool AValue);
    virtual void ChangeAngle(float AValue);
    virtual void ChangeHandles(TGR32_CoreLayerHandles AValue);
    virtual void ChangeMasterAlpha(int AValue);
    // One step with this layer as target and AHandler (the subclass's own handler) as handler.
    void Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld) override;
    // Whether the page paints for output (the layer frees its pixels after drawing then).
    bool PaintForOutput() const;
    // Whether the page is being painted on another thread (then the user may not change it).
    bool RenderLocked() const;
    // True while DoRebuild runs: notifications the rebuild causes itself do not mark the layer again.
    bool InRebuild() const { return FInRebuild; }
    void SetInRebuild(bool AValue) { FInRebuild = AValue; }

    TGR32_History* FHistory = nullptr;
    int FRebuildCount = 1;
    int FPlacementCount = 0;
    QPoint FProjectSizeOnRebuild;
    std::unique_ptr<TGR32_Bitmap> FBitmap;

private:
    void Unselect();
    void ApplyDeleted(bool ADeleted);
    void DrawDecorations(TBitmap32& ABuffer) const;

    TGR32_LayerCollection* FLayerCollection;
    TGR32_CorePage* FPage = nullptr;
    TGR32_CoreProject* FProject = nullptr;
    bool FDeleted = false;
    bool FVisible = true;
    QString FCaption;
    bool FLock = false;
    float FAngle = 0;
    float FSaveAngle = 0;
    TFloatRect FSaveLocation;
    TFloatRect FLocation;
    TGR32_CoreLayerHandles FHandles = 0;
    std::unique_ptr<TGR32_BitmapStripple> FStipple;
    std::unique_ptr<TGR32_BitmapHandle> FTLCornerHandle;
    std::unique_ptr<TGR32_BitmapHandle> FTRCornerHandle;
    std::unique_ptr<TGR32_BitmapHandle> FBRCornerHandle;
    std::unique_ptr<TGR32_BitmapHandle> FBLCornerHandle;
    TFloatRect FBoundSize;
    TFloatPoint FCorners[4];
    std::unique_ptr<TGR32_SoftShadow> FShadow;
    std::unique_ptr<TGR32_FilterCollection> FFilters;
    bool FAlphaHit = true;
    int FAlphaHitSize = 10;
    bool FFastRebuild = false;
    bool FInRebuild = false;
    std::unique_ptr<TGR32_MultiShape> FShape;
    int FHighlight = 0;
};
