/*
 * Implements the base layer class: a factory registry keyed by class name, undoable properties,
 * geometry, painting with selection handles, hit testing and son-tag serialization. Each setter
 * drops locked, render-locked or unchanged input and hands the rest to a Change method, which
 * records a history change, assigns the value and raises a rebuild event. HistoryEvent replays
 * those notes on undo and redo. Location and angle feed RecalculateCorners, whose corner handles
 * serve drawing and hit testing alike. Paint performs pending rebuilds just before drawing, and
 * FInRebuild keeps the shadow, filter and shape callbacks from re-entering while they run.
 */
#include "TGR32_CoreLayer.h"

#include "TGR32_Bitmap.h"
#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"
#include "TGR32_ChangeKeys.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerClasses.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_MultiShape.h"
#include "TGR32_ShapeBuilder.h"
#include "TGR32_SoftShadow.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <QHash>
#include <QMutex>
#include <atomic>
#include <cmath>

namespace {

// Counts every layer ever constructed in the process. It is never decremented and only supplies
// the default captions "1", "2", and so on.
std::atomic<int> GLayerCount{0};

QHash<QString, TGR32_CoreLayer::TFactory>& Registry()
{
    // A function-local static is built on first call, so registration from any static initializer
    // finds the registry already constructed.
    static QHash<QString, TGR32_CoreLayer::TFactory> registry;
    return registry;
}

// The built-in classes are registered on first use (a static library drops unreferenced self-registering files).
void EnsureBuiltinClasses()
{
    // The initializer of a function-local static runs once, even with concurrent callers, so
    // RegisterBuiltinLayerClasses is called exactly once.
    static const bool registered = [] {
        RegisterBuiltinLayerClasses();
        return true;
    }();
    (void)registered;
}

QMutex& RegistryLock()
{
    // Guards every access to Registry(); the mutex is not recursive, so no registry call may be
    // made while it is held.
    static QMutex lock;
    return lock;
}

// Inside the quadrilateral of the four corners, edges excluded. The quadrilateral (a turned, possibly mirrored
// rectangle) is convex, so the point must lie strictly on the same side of all four edges. Testing the two
// triangles it is made of separately would leave their shared diagonal outside both.
bool StrictlyInQuad(const TFloatPoint& P, const TFloatPoint (&Q)[4])
{
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const TFloatPoint& A = Q[i];
        const TFloatPoint& B = Q[(i + 1) % 4];
        // The z-component of (B-A)×(P-A): positive on one side of edge AB, negative on the other,
        // and zero on the edge's line. A zero counts toward neither side, which is what excludes
        // points on an edge.
        const double cross = (double(B.X) - A.X) * (double(P.Y) - A.Y) - (double(B.Y) - A.Y) * (double(P.X) - A.X);
        if (cross > 0)
            ++positive;
        else if (cross < 0)
            ++negative;
    }
    // Requiring all four signs to agree accepts either winding order, so a mirrored rectangle,
    // whose corners run the other way round, is handled too.
    return positive == 4 || negative == 4;
}

} // namespace

TGR32_CoreLayer::TGR32_CoreLayer(TGR32_LayerCollection* ACollection) : FLayerCollection(ACollection)
{
    FPage = ACollection->Page();
    FProject = FPage ? FPage->Project() : nullptr;
    FHistory = ACollection->History();
    // Each layer's caption starts as the running count after increment, so the first layer created
    // is "1".
    FCaption = QString::number(++GLayerCount);
    FBitmap = std::make_unique<TGR32_Bitmap>();
    // A new layer starts fully opaque.
    FBitmap->SetMasterAlpha(255);
    FStipple = std::make_unique<TGR32_BitmapStripple>();
    FTLCornerHandle = std::make_unique<TGR32_BitmapHandle>();
    FTRCornerHandle = std::make_unique<TGR32_BitmapHandle>();
    FBRCornerHandle = std::make_unique<TGR32_BitmapHandle>();
    FBLCornerHandle = std::make_unique<TGR32_BitmapHandle>();
    {
        // The parts are made without history: their set-up is no user change.
        TGR32_HistoryPause pause(FHistory);
        FShadow = std::make_unique<TGR32_SoftShadow>(FHistory);
        FFilters = std::make_unique<TGR32_FilterCollection>(FHistory);
        FShape = std::make_unique<TGR32_MultiShape>(FHistory);
        FShape->CreateBuilder(QStringLiteral("TGR32_RectangleShape"));
    }
    // Each part's callback rebuilds the layer and raises an event only outside the layer's own
    // rebuild. During DoRebuild the parts may report changes that would otherwise trigger a
    // rebuild from within it.
    FShadow->SetOnRebuild([this](TGR32_SoftShadow*) {
        if (!FInRebuild) {
            Rebuild();
            RebuildEvent(TGR32_ChangeKey::LayerShadow);
        }
    });
    FFilters->SetOnRebuild([this](const QString& AKey) {
        if (!FInRebuild) {
            Rebuild();
            RebuildEvent(AKey);
        }
    });
    FShape->SetOnRebuild([this](TGR32_Shape*) {
        if (!FInRebuild)
            ShapeChanged();
    });
    // The alpha-hit settings are copied from the project once, at construction; later project
    // changes do not reach existing layers.
    if (FProject) {
        FAlphaHit = FProject->LayerAlphaHit();
        FAlphaHitSize = FProject->LayerAlphaHitSize();
    }
    // The layer joins its collection before the Create note is recorded, so undoing that note
    // finds the layer already in place.
    FLayerCollection->Insert(this);
    Record(QStringLiteral("Create"), int64_t(1), int64_t(0));
}

TGR32_CoreLayer::~TGR32_CoreLayer()
{
    // Teardown runs in this order: the project is told of the destruction, the active-layer
    // pointer is cleared, history entries aimed at this layer are dropped, and finally the layer
    // leaves its collection.
    if (FProject)
        FProject->LayerDestroyed(this);
    if (FPage && FPage->ActiveLayer() == this)
        FPage->SetActiveLayer(nullptr);
    if (FHistory)
        FHistory->Clear(this);
    FLayerCollection->Detach(this);
}

void TGR32_CoreLayer::RegisterClass(const QString& AClassName, TFactory AFactory)
{
    QMutexLocker locker(&RegistryLock());
    // Registering an existing name replaces its factory.
    Registry().insert(AClassName, std::move(AFactory));
}

bool TGR32_CoreLayer::IsLayerClass(const QString& AClassName)
{
    EnsureBuiltinClasses();
    QMutexLocker locker(&RegistryLock());
    return Registry().contains(AClassName);
}

TGR32_CoreLayer* TGR32_CoreLayer::CreateByName(const QString& AClassName, TGR32_LayerCollection* ACollection)
{
    EnsureBuiltinClasses();
    TFactory factory;
    {
        QMutexLocker locker(&RegistryLock());
        const auto found = Registry().constFind(AClassName);
        if (found == Registry().constEnd())
            return nullptr;
        factory = *found;
    }
    return factory(ACollection);
}

// --- history -------------------------------------------------------------------------------------------------------

void TGR32_CoreLayer::Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld)
{
    // Without a history, or while it is disabled, the property is not recorded; the callers still
    // assign the value themselves.
    if (!FHistory || !FHistory->Enable())
        return;
    TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_CoreLayer::HistoryEvent>(this));
    change.SetValue(HistoryKey(AProperty), ANew, AOld);
    change.Commit();
}

void TGR32_CoreLayer::ApplyDeleted(bool ADeleted)
{
    // Deleting a layer hides it, and restoring one makes it visible. Deletion also frees its
    // images and selection, while restoring schedules a re-render.
    FDeleted = ADeleted;
    FVisible = !ADeleted;
    if (ADeleted) {
        DropImages();
        Unselect();
    } else {
        Rebuild();
    }
}

void TGR32_CoreLayer::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode)
{
    if (ATarget != static_cast<TGR32_HistoryObject*>(this))
        return;
    const bool created = ANote.HasValue(HistoryKey(QStringLiteral("Create")));
    const bool deleted = ANote.HasValue(HistoryKey(QStringLiteral("Delete")));
    // A Delete note applied for good, or a Create note in hnmAbout mode, destroys the layer
    // outright. ATarget is nulled before the layer is destroyed, so the caller learns the target
    // is gone, and nothing may touch members after Destroy.
    if ((AMode == hnmApply && deleted) || (AMode == hnmAbout && created)) {
        ATarget = nullptr;
        FLayerCollection->Destroy(this); // this is gone now
        return;
    }
    if (AMode != hnmUndo && AMode != hnmRedo)
        return;
    const bool undo = AMode == hnmUndo;
    // Undoing a creation deletes the layer and redoing it restores the layer; for a Delete note
    // the direction is reversed.
    if (created)
        ApplyDeleted(undo);
    if (deleted)
        ApplyDeleted(!undo);

    bool visible = FVisible;
    if (ANote.GetValue(HistoryKey(QStringLiteral("Visible")), visible))
        FVisible = visible;
    // LayerOptions is not applied when undoing a creation, so the visibility that
    // ApplyDeleted(true) just cleared stays cleared.
    if (!(undo && created)) {
        int64_t options = 0;
        if (ANote.GetValue(HistoryKey(QStringLiteral("LayerOptions")), options))
            FVisible = (options & 1) != 0;
    }
    int64_t index = 0;
    if (ANote.GetValue(HistoryKey(QStringLiteral("Index")), index))
        FLayerCollection->Move(this, int(index));
    // The location is written directly rather than through SetLocation, so a replay records
    // nothing new and ignores the minimum size and the lock. A rebuild is requested only when the
    // rounded width or height changes.
    if (ANote.HasValue(HistoryKey(QStringLiteral("Location")))) {
        TFloatRect r;
        ANote.GetSides<float>(HistoryKey(QStringLiteral("Location")), r);
        if (RoundInt(r.Width()) != RoundInt(FLocation.Width()) || RoundInt(r.Height()) != RoundInt(FLocation.Height()))
            Rebuild();
        FLocation = r;
        RecalculateCorners();
    }
    QString caption;
    if (ANote.GetValue(HistoryKey(QStringLiteral("Caption")), caption))
        SetCaption(caption);
    bool lock = false;
    if (ANote.GetValue(HistoryKey(QStringLiteral("Lock")), lock))
        SetLock(lock);
    float angle = 0;
    if (ANote.GetValue(HistoryKey(QStringLiteral("Angle")), angle)) {
        // The lock is lifted only around SetAngle, so replaying an angle also works on a locked
        // layer. SetAngle normalizes the value again before it is stored.
        const bool wasLocked = FLock;
        FLock = false;
        SetAngle(angle);
        FLock = wasLocked;
    }
    int64_t alpha = 0;
    if (ANote.GetValue(HistoryKey(QStringLiteral("MasterAlpha")), alpha))
        FBitmap->SetMasterAlpha(uint8_t(std::clamp<int64_t>(alpha, 0, 255)));
    Changed();
}

// --- properties ----------------------------------------------------------------------------------------------------

bool TGR32_CoreLayer::RenderLocked() const
{
    // Rendering blocks edits only on the project's owner thread; calls from other threads are not
    // refused by this check.
    return FPage && FPage->RenderLocked() && FProject && FProject->IsOwnerThread();
}

bool TGR32_CoreLayer::PaintForOutput() const
{
    return FPage && FPage->PaintToMode();
}

int TGR32_CoreLayer::Index() const
{
    return FLayerCollection->IndexOf(this);
}

void TGR32_CoreLayer::SetIndex(int AValue)
{
    if (RenderLocked())
        return;
    // The index is clamped into the collection: -3 becomes 0 and, with 5 layers, 9 becomes 4. An
    // empty collection still clamps to 0.
    AValue = std::clamp(AValue, 0, std::max(0, FLayerCollection->Count() - 1));
    if (AValue == Index())
        return;
    ChangeIndex(AValue);
}

void TGR32_CoreLayer::ChangeIndex(int AValue)
{
    // The old index is read before Move, so the note holds the true previous position.
    Record(QStringLiteral("Index"), int64_t(AValue), int64_t(Index()));
    FLayerCollection->Move(this, AValue);
    if (!FFastRebuild)
        RebuildEvent(TGR32_ChangeKey::LayerIndex);
    Changed();
}

void TGR32_CoreLayer::SetVisible(bool AValue)
{
    // Visibility set here is not recorded in history and raises no event.
    FVisible = AValue;
}

void TGR32_CoreLayer::SetLayerOptions(int AValue)
{
    if (RenderLocked() || AValue == LayerOptions())
        return;
    Record(QStringLiteral("LayerOptions"), int64_t(AValue), int64_t(LayerOptions()));
    // Only bit 0 of the options is applied here, as visibility: 3 shows the layer and 2 hides it.
    FVisible = (AValue & 1) != 0;
    if (!FFastRebuild)
        RebuildEvent(TGR32_ChangeKey::LayerOptions);
    Changed();
}

void TGR32_CoreLayer::SetCaption(const QString& AValue)
{
    if (FLock || RenderLocked() || AValue == FCaption)
        return;
    ChangeCaption(AValue);
}

void TGR32_CoreLayer::ChangeCaption(const QString& AValue)
{
    RecordValue(FCaption, AValue, QStringLiteral("Caption"));
    if (!FFastRebuild)
        RebuildEvent(TGR32_ChangeKey::LayerCaption);
}

void TGR32_CoreLayer::SetLock(bool AValue)
{
    if (RenderLocked() || AValue == FLock)
        return;
    ChangeLock(AValue);
}

void TGR32_CoreLayer::ChangeLock(bool AValue)
{
    RecordValue(FLock, AValue, QStringLiteral("Lock"));
    if (!FFastRebuild)
        RebuildEvent(TGR32_ChangeKey::LayerLock);
}

void TGR32_CoreLayer::SetAngle(float AValue)
{
    if (FLock || RenderLocked() || !std::isfinite(AValue))
        return;
    // A negative angle is first mirrored into the turn below 360: -30 becomes 330. -400 becomes
    // -40 after this step, and the fmod branch below then makes it 320.
    if (AValue < 0)
        AValue = 360 - std::fabs(AValue);
    // Angles below -360 are brought into range too, so that every stored angle lies in 0..360. The remainder is
    // taken at once: stepping by 360 never ends for a huge float, where the step is below its precision.
    if (AValue < 0) {
        const float r = std::fmod(AValue, 360.0f);
        AValue = r == 0 ? 0.0f : r + 360;
    }
    if (AValue > 360) {
        const float r = std::fmod(AValue, 360.0f);
        // Above 360, the remainder is kept, except that a whole number of turns maps to 360 rather
        // than 0: 370 becomes 10 and 720 becomes 360. Stored angles thus lie in 0..360, with 0 and
        // 360 both possible.
        AValue = r == 0 ? 360.0f : r;
    }
    if (AValue == FAngle)
        return;
    ChangeAngle(AValue);
}

void TGR32_CoreLayer::ChangeAngle(float AValue)
{
    RecordValue(FAngle, AValue, QStringLiteral("Angle"));
    // The corners are recomputed before listeners are told, so they see the new handle positions.
    RecalculateCorners();
    Changed();
    if (!FFastRebuild)
        RebuildEvent(TGR32_ChangeKey::LayerAngle);
    RebuildPlacement();
}

void TGR32_CoreLayer::SetHandles(TGR32_CoreLayerHandles AValue)
{
    if (FLock || AValue == FHandles)
        return;
    ChangeHandles(AValue);
}

void TGR32_CoreLayer::ChangeHandles(TGR32_CoreLayerHandles AValue)
{
    FHandles = AValue;
}

uint8_t TGR32_CoreLayer::MasterAlpha() const
{
    return FBitmap->MasterAlpha();
}

void TGR32_CoreLayer::SetMasterAlpha(int AValue)
{
    // The value is clamped before the comparison, so asking for 300 on a layer already at 255 does
    // nothing.
    AValue = std::clamp(AValue, 0, 255);
    if (FLock || RenderLocked() || AValue == MasterAlpha())
        return;
    ChangeMasterAlpha(AValue);
}

void TGR32_CoreLayer::ChangeMasterAlpha(int AValue)
{
    Record(QStringLiteral("MasterAlpha"), int64_t(AValue), int64_t(MasterAlpha()));
    FBitmap->SetMasterAlpha(uint8_t(AValue));
    if (!FFastRebuild)
        RebuildEvent(TGR32_ChangeKey::LayerMasterAlpha);
    Changed();
}

void TGR32_CoreLayer::SetAlphaHit(bool AValue)
{
    if (!FLock)
        FAlphaHit = AValue;
}

void TGR32_CoreLayer::SetAlphaHitSize(int AValue)
{
    // A negative hit radius is stored as 0, which makes HitTestBitmap test the single pixel under
    // the cursor.
    if (!FLock)
        FAlphaHitSize = std::max(0, AValue);
}

void TGR32_CoreLayer::Changed()
{
    FLayerCollection->LayerChanged(this);
}

void TGR32_CoreLayer::RebuildEvent(const QString& AKey) const
{
    if (FProject)
        FProject->RebuildEvent(AKey);
}

void TGR32_CoreLayer::ShapeChanged()
{
    Rebuild();
    if (!FFastRebuild)
        RebuildEvent(TGR32_ChangeKey::LayerShape);
}

void TGR32_CoreLayer::Unselect()
{
    if (!FProject)
        return;
    if (FPage && FPage->ActiveLayer() == this)
        FPage->SetActiveLayer(nullptr);
    FProject->UnSelectLayer(this);
}

void TGR32_CoreLayer::Delete()
{
    if (FDeleted || RenderLocked())
        return;
    // Delete and the old visibility go into a single change, so undoing it both clears FDeleted
    // through ApplyDeleted and restores the visibility.
    if (FHistory && FHistory->Enable()) {
        TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_CoreLayer::HistoryEvent>(this));
        change.SetValue(HistoryKey(QStringLiteral("Delete")), int64_t(1), int64_t(0));
        change.SetValue(HistoryKey(QStringLiteral("Visible")), false, FVisible);
        change.Commit();
    }
    FDeleted = true;
    FVisible = false;
    Unselect();
    DropImages();
    RebuildEvent(TGR32_ChangeKey::LayerDelete);
    Changed();
}

void TGR32_CoreLayer::Assign(const TGR32_CoreLayer* ASource)
{
    if (!ASource || ASource == this)
        return;
    // The change is opened before the setters and committed after them. The setters below return
    // early while FLock is set on this layer.
    TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_CoreLayer::HistoryEvent>(this));
    SetCaption(ASource->Caption());
    SetAngle(ASource->Angle());
    SetLocation(ASource->Location());
    SetMasterAlpha(ASource->MasterAlpha());
    FVisible = ASource->FVisible;
    FShadow->Assign(ASource->FShadow.get());
    FFilters->Assign(*ASource->FFilters);
    FShape->Assign(ASource->FShape.get());
    // The lock is copied last, so a locked source does not block the other setters from running
    // first.
    SetLock(ASource->Lock());
    Rebuild();
    change.Commit();
}

// --- geometry ------------------------------------------------------------------------------------------------------

void TGR32_CoreLayer::RecalculateBBCorners(const TFloatRect& ATempLocation, float ATempAngle,
                                           TFloatPoint ACorners[4]) const
{
    // (x, y) of the layer maps to: centre + R(a) (x - w/2, y - h/2), with x' = x cos a + y sin a,
    // y' = -x sin a + y cos a (counter-clockwise on screen).
    const double w = ATempLocation.Width(), h = ATempLocation.Height();
    const double a = double(ATempAngle) * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = ATempLocation.Left + w / 2, cy = ATempLocation.Top + h / 2;
    // The corners are produced in the order top-left, top-right, bottom-right, bottom-left.
    // HitTestLocation and DrawDecorations rely on this order to walk the outline. For w=100, h=50
    // at 90°, c=0 and s=1, so top-left (-50,-25) maps to (cx-25, cy+50).
    const double xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        const double x = xs[i] - w / 2, y = ys[i] - h / 2;
        ACorners[i] = {float(cx + x * c + y * s), float(cy - x * s + y * c)};
    }
}

void TGR32_CoreLayer::RecalculateCorners()
{
    RecalculateBBCorners(FLocation, FAngle, FCorners);
    // FBoundSize is the axis-aligned box around the turned corners, in page units; Paint and the
    // bitmap hit tests use its top-left corner as the bitmap's origin.
    float l = FCorners[0].X, r = l, t = FCorners[0].Y, b = t;
    for (const TFloatPoint& p : FCorners) {
        l = std::min(l, p.X);
        r = std::max(r, p.X);
        t = std::min(t, p.Y);
        b = std::max(b, p.Y);
    }
    FBoundSize = {l, t, r, b};
    TFloatPoint scale, shift;
    GetViewport(scale, shift);
    TGR32_BitmapHandle* handles[4] = {FTLCornerHandle.get(), FTRCornerHandle.get(), FBRCornerHandle.get(),
                                      FBLCornerHandle.get()};
    // The handles hold screen positions, the page corners mapped through the viewport scale and
    // shift.
    for (int i = 0; i < 4; ++i)
        handles[i]->SetPoint({FCorners[i].X * scale.X + shift.X, FCorners[i].Y * scale.Y + shift.Y});
}

void TGR32_CoreLayer::GetViewport(TFloatPoint& AScale, TFloatPoint& AShift) const
{
    if (FPage) {
        FPage->LayerViewport(AScale, AShift);
        return;
    }
    // Without a page, the viewport is the identity, so page and screen units coincide.
    AScale = {1, 1};
    AShift = {0, 0};
}

TFloatRect TGR32_CoreLayer::GetAdjustedLocation() const
{
    TFloatPoint scale, shift;
    GetViewport(scale, shift);
    return {FLocation.Left * scale.X + shift.X, FLocation.Top * scale.Y + shift.Y, FLocation.Right * scale.X + shift.X,
            FLocation.Bottom * scale.Y + shift.Y};
}

void TGR32_CoreLayer::SetLocationDirect(const TFloatRect& AValue)
{
    // The comparison runs before the assignment, so a rebuild is requested only when the rounded
    // size changes; a pure move keeps the bitmap. Nothing is recorded in history.
    if (RoundInt(AValue.Width()) != RoundInt(FLocation.Width()) ||
        RoundInt(AValue.Height()) != RoundInt(FLocation.Height()))
        Rebuild();
    FLocation = AValue;
    RecalculateCorners();
}

void TGR32_CoreLayer::SetLocation(const TFloatRect& AValue)
{
    if (FLock || RenderLocked())
        return;
    TFloatRect r = AValue;
    // Sizes that round below the project's minimum are raised to it, keeping their sign and the
    // current centre. With a minimum width of 10, a width of 4 becomes 10 and a width of -4
    // becomes -10. Fast rebuilds skip this check.
    if (FProject && !FFastRebuild) {
        const TFloatPoint min = FProject->MinSize();
        const double w = double(RoundHalfEven(AValue.Width())), h = double(RoundHalfEven(AValue.Height()));
        const bool smallW = std::fabs(w) < min.X, smallH = std::fabs(h) < min.Y;
        if (smallW || smallH) {
            const TFloatPoint c = FLocation.Center();
            const float nw = smallW ? (AValue.Width() < 0 ? -min.X : min.X) : AValue.Width();
            const float nh = smallH ? (AValue.Height() < 0 ? -min.Y : min.Y) : AValue.Height();
            // The enlarged rectangle is centred on the old location's centre, not on the requested
            // one.
            r = {c.X - nw / 2, c.Y - nh / 2, c.X + nw / 2, c.Y + nh / 2};
        }
    }
    if (r == FLocation)
        return;
    if (FHistory && FHistory->Enable()) {
        TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_CoreLayer::HistoryEvent>(this));
        // The Location note carries a plain value as well as the sides, so HasValue finds it in
        // HistoryEvent.
        change.SetValue(HistoryKey(QStringLiteral("Location")), int64_t(1), int64_t(1));
        change.SetSides<float>(HistoryKey(QStringLiteral("Location")), r, FLocation);
        change.Commit();
    }
    const TFloatRect old = FLocation;
    FLocation = r;
    RecalculateCorners();
    // A pure move keeps the cached bitmap; only a real size change re-renders it.
    if (std::abs(RoundInt(r.Width()) - RoundInt(old.Width())) > 1 ||
        std::abs(RoundInt(r.Height()) - RoundInt(old.Height())) > 1)
        Rebuild();
    if (!FFastRebuild) {
        Changed();
        RebuildEvent(TGR32_ChangeKey::LayerLocation);
    }
}

void TGR32_CoreLayer::LocationFull()
{
    if (FPage)
        SetLocation({0, 0, float(FPage->Width()), float(FPage->Height())});
    else
        SetLocation({0, 0, 500, 500});
}

void TGR32_CoreLayer::LocationDefault()
{
    // Without a page, the default position is the centre of a 500x500 page.
    int x = FPage ? FPage->Width() / 2 : 250;
    int y = FPage ? FPage->Height() / 2 : 250;
    LocationDefault(x, y);
}

void TGR32_CoreLayer::LocationDefault(int& AX, int& AY)
{
    const int w = FPage ? FPage->Width() : 500, h = FPage ? FPage->Height() : 500;
    const float hw = float(w) / 2, hh = float(h) / 2;
    // The layer takes half the page size, centred on (AX, AY), and the point steps by a twentieth
    // of the page for the next call. On an 800x600 page with AX=400 and AY=300, the location is
    // 200..600 by 150..450, and the point moves to (440, 330).
    SetLocation({AX - hw / 2, AY - hh / 2, AX + hw / 2, AY + hh / 2});
    AX += w / 20;
    AY += h / 20;
}

void TGR32_CoreLayer::Centered(TGR32_CoreLayerCenteredMode AMode)
{
    const float w = FPage ? float(FPage->Width()) : 500, h = FPage ? float(FPage->Height()) : 500;
    TFloatRect r = FLocation;
    if (AMode == clcmHorizontal || AMode == clcmAbsolute) {
        const float dx = w / 2 - r.Center().X;
        r.Left += dx;
        r.Right += dx;
    }
    if (AMode == clcmVertical || AMode == clcmAbsolute) {
        const float dy = h / 2 - r.Center().Y;
        r.Top += dy;
        r.Bottom += dy;
    }
    // The move goes through SetLocation, so it is recorded and is refused on a locked layer.
    SetLocation(r);
}

void TGR32_CoreLayer::OnResize(TFloatRect& ANewSize, const TFloatRect& /*AOldSize*/,
                               TGR32_CoreLayerDragState /*ADragState*/, bool AFliped)
{
    const TFloatPoint min = FProject ? FProject->MinSize() : TFloatPoint{2, 2};
    const float w = ANewSize.Width(), h = ANewSize.Height();
    // Mirrored drags, and sizes already at or above the minimum on both axes, are left unchanged.
    if (AFliped || (std::fabs(w) >= min.X && std::fabs(h) >= min.Y))
        return;
    // Scale proportionally so that the axis with the larger minimum ratio reaches its minimum exactly.
    const double kx = std::fabs(w) > 0 ? min.X / std::fabs(w) : INFINITY;
    const double ky = std::fabs(h) > 0 ? min.Y / std::fabs(h) : INFINITY;
    // The larger factor wins, so both axes end up at least at their minimum while the proportions
    // are kept. With a minimum of (10,10), a size of 5x20 gives kx=2 and ky=0.5, so k=2 and the
    // result is 10x40, about the same centre.
    double k = std::max(kx, ky);
    // When both sides are zero, both factors are infinite, k falls back to 1, and each side takes
    // the minimum directly.
    if (!std::isfinite(k))
        k = 1;
    const float nw = std::fabs(w) > 0 ? float(w * k) : min.X;
    const float nh = std::fabs(h) > 0 ? float(h * k) : min.Y;
    const TFloatPoint c = ANewSize.Center();
    ANewSize = {c.X - nw / 2, c.Y - nh / 2, c.X + nw / 2, c.Y + nh / 2};
}

void TGR32_CoreLayer::OnRotate(float, float) {}

// --- stacking ------------------------------------------------------------------------------------------------------

bool TGR32_CoreLayer::UpEnable() const
{
    // Deleted layers are skipped, so a layer counts as movable up only when some live layer lies
    // above it.
    for (int i = Index() + 1; i < FLayerCollection->Count(); ++i)
        if (!FLayerCollection->Items(i)->Deleted())
            return true;
    return false;
}

bool TGR32_CoreLayer::DownEnable() const
{
    for (int i = Index() - 1; i >= 0; --i)
        if (!FLayerCollection->Items(i)->Deleted())
            return true;
    return false;
}

void TGR32_CoreLayer::Up()
{
    for (int i = Index() + 1; i < FLayerCollection->Count(); ++i)
        if (!FLayerCollection->Items(i)->Deleted()) {
            // The layer moves to the position of the next live layer above, passing over any
            // deleted layers in between.
            SetIndex(i);
            return;
        }
}

void TGR32_CoreLayer::Down()
{
    for (int i = Index() - 1; i >= 0; --i)
        if (!FLayerCollection->Items(i)->Deleted()) {
            SetIndex(i);
            return;
        }
}

bool TGR32_CoreLayer::IsEnable() const
{
    if (!FProject)
        return false;
    // A layer counts as enabled when it is the project's tool layer or part of the selected group;
    // it never does without a project.
    if (FProject->ToolLayer() == this)
        return true;
    const auto& group = FProject->SelectedGroup();
    return std::find(group.begin(), group.end(), this) != group.end();
}

// --- rendering -----------------------------------------------------------------------------------------------------

void TGR32_CoreLayer::DoRebuild()
{
    TFloatPoint scale, shift;
    GetViewport(scale, shift);
    if (FPage)
        FBitmap->ApplyResampler(QStringLiteral("TNearestResampler"));
    RecalculateCorners();
    // Completing a full rebuild also clears any pending placement, since the corners were just
    // recomputed.
    FRebuildCount = 0;
    FPlacementCount = 0;
}

void TGR32_CoreLayer::Paint(TBitmap32& ABuffer)
{
    if (!FVisible)
        return;
    const QPoint canvas(ABuffer.Width(), ABuffer.Height());
    // Any change in the target canvas size forces a rebuild, because the bitmap was rendered for
    // the previous size.
    if (PendingRebuild()) {
        // A loading thread has (or is doing) the rebuild: the subclass waits for it before anything of the layer
        // is read or written here.
        DoRebuild();
        FProjectSizeOnRebuild = canvas;
    } else if (canvas != FProjectSizeOnRebuild)
        Rebuild();
    if (FRebuildCount > 0 || FPlacementCount > 0) {
        FProjectSizeOnRebuild = canvas;
        // FInRebuild is reset on both the normal and the exception path, so a failed rebuild does
        // not leave the part callbacks muted.
        FInRebuild = true;
        try {
            // A full rebuild takes priority; a placement-only update runs only when no full
            // rebuild is pending.
            if (FRebuildCount > 0)
                DoRebuild();
            else
                DoRebuildPlacement();
        } catch (...) {
            FInRebuild = false;
            throw;
        }
        FInRebuild = false;
    }
    TFloatPoint scale, shift;
    GetViewport(scale, shift);
    FBitmap->SetDrawMode(dmBlend);
    FBitmap->SetCombineMode(cmMerge);
    // The bitmap is placed at FBoundSize's top-left mapped to the screen, the same origin that the
    // bitmap hit tests use.
    ABuffer.Draw(RoundInt(FBoundSize.Left * scale.X + shift.X), RoundInt(FBoundSize.Top * scale.Y + shift.Y), *FBitmap);
    if (PaintForOutput()) {
        // During output painting the bitmap is freed afterwards unless the page keeps layer
        // bitmaps, and decorations are never drawn.
        if (!FPage->KeepsLayerBitmaps())
            FreeOutputBitmap();
        return;
    }
    DrawDecorations(ABuffer);
}

void TGR32_CoreLayer::FreeOutputBitmap()
{
    FBitmap->Delete();
    // Freeing the bitmap schedules a rebuild, so the next Paint renders it again.
    Rebuild();
    RebuildEvent(TGR32_ChangeKey::LayerFreeResource);
}

int TGR32_CoreLayer::CanvasTop() const
{
    // The bounds' top as RecalculateCorners makes it on the rebuild, mapped as Paint maps it.
    TFloatPoint corners[4];
    // The corners are computed into a local array, so this query leaves FCorners and the handles
    // untouched.
    RecalculateBBCorners(FLocation, FAngle, corners);
    float top = corners[0].Y;
    for (const TFloatPoint& p : corners)
        top = std::min(top, p.Y);
    TFloatPoint scale, shift;
    GetViewport(scale, shift);
    return RoundInt(top * scale.Y + shift.Y);
}

void TGR32_CoreLayer::DrawDecorations(TBitmap32& ABuffer) const
{
    if (FHandles == 0)
        return;
    // The clip is cleared while the handles and lines are drawn, so they can reach outside it, and
    // restored at the end.
    const QRect clip = ABuffer.ClipRect();
    ABuffer.SetClipRect(QRect());
    FStipple->Apply(ABuffer);
    TGR32_BitmapHandle* handles[4] = {FTLCornerHandle.get(), FTRCornerHandle.get(), FBRCornerHandle.get(),
                                      FBLCornerHandle.get()};
    const int bits[4] = {clhTLCorner, clhTRCorner, clhBRCorner, clhBLCorner};
    const auto shown = [&](int i) { return (FHandles & bits[i]) != 0; };
    // Dashed lines between consecutive shown handles, stepping through the stipple colours.
    const std::vector<TColor32>& pattern = ABuffer.Stipple();
    for (int i = 0; i < 4; ++i) {
        // Edges join consecutive handles in the order TL→TR→BR→BL→TL; an edge is drawn only when
        // both its ends are shown.
        const int j = (i + 1) % 4;
        if (!shown(i) || !shown(j) || pattern.empty())
            continue;
        const TFloatPoint a = handles[i]->Point(), b = handles[j]->Point();
        const double length = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
        // At least one step, and the loop includes both ends: a length of 10.2 gives 11 steps and
        // 12 points. The stipple counter is a local copy, so each edge starts from the buffer's
        // counter.
        const int steps = std::max(1, int(std::ceil(length)));
        double counter = ABuffer.StippleCounter();
        for (int s = 0; s <= steps; ++s) {
            const double t = double(s) / steps;
            const int x = RoundInt(a.X + (b.X - a.X) * t), y = RoundInt(a.Y + (b.Y - a.Y) * t);
            const TColor32 c = pattern[size_t(int(counter) % int(pattern.size()))];
            // Pattern entries with zero alpha are skipped, leaving the gaps between dashes.
            if (AlphaComponent(c) != 0)
                ABuffer.SetPixelS(x, y, c);
            counter += ABuffer.StippleStep();
        }
    }
    // A location with Left greater than Right, or Top greater than Bottom, is mirrored, and the
    // handles are drawn flipped to match.
    const bool flipX = FLocation.Left > FLocation.Right, flipY = FLocation.Top > FLocation.Bottom;
    for (int i = 0; i < 4; ++i)
        if (shown(i))
            handles[i]->Draw(ABuffer, FAngle, flipX, flipY);
    ABuffer.SetClipRect(clip);
}

// --- hit testing ---------------------------------------------------------------------------------------------------

bool TGR32_CoreLayer::HitTestLocation(float AX, float AY) const
{
    const TFloatPoint quad[4] = {FTLCornerHandle->Point(), FTRCornerHandle->Point(), FBRCornerHandle->Point(),
                                 FBLCornerHandle->Point()};
    return StrictlyInQuad({AX, AY}, quad);
}

bool TGR32_CoreLayer::HitTestLocation(const QRect& ARect) const
{
    // QRect's right() and bottom() are inclusive, so +1 gives the outer edges. The result is true
    // when any of the four outer corners lies strictly inside the layer's quadrilateral.
    return HitTestLocation(float(ARect.left()), float(ARect.top())) ||
           HitTestLocation(float(ARect.right() + 1), float(ARect.top())) ||
           HitTestLocation(float(ARect.right() + 1), float(ARect.bottom() + 1)) ||
           HitTestLocation(float(ARect.left()), float(ARect.bottom() + 1));
}

bool TGR32_CoreLayer::HitTestBitmap(int AX, int AY) const
{
    TFloatPoint scale, shift;
    GetViewport(scale, shift);
    const int ox = RoundInt(FBoundSize.Left * scale.X + shift.X), oy = RoundInt(FBoundSize.Top * scale.Y + shift.Y);
    const int x = AX - ox, y = AY - oy;
    // Every pixel in a square of radius FAlphaHitSize around the point is tested: a radius of 2
    // checks 5x5 = 25 pixels, and any with non-zero alpha counts as a hit.
    for (int dy = -FAlphaHitSize; dy <= FAlphaHitSize; ++dy)
        for (int dx = -FAlphaHitSize; dx <= FAlphaHitSize; ++dx)
            if (AlphaComponent(FBitmap->PixelS(x + dx, y + dy)) > 0)
                return true;
    return false;
}

bool TGR32_CoreLayer::HitTestBitmap(const QRect& ARect) const
{
    TFloatPoint scale, shift;
    GetViewport(scale, shift);
    const int ox = RoundInt(FBoundSize.Left * scale.X + shift.X), oy = RoundInt(FBoundSize.Top * scale.Y + shift.Y);
    // The rectangle is moved into bitmap coordinates and cut to the bitmap's bounds before
    // scanning.
    const QRect r = ARect.translated(-ox, -oy).intersected(FBitmap->BoundsRect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (AlphaComponent(FBitmap->Pixel(x, y)) > 0)
                return true;
    return false;
}

bool TGR32_CoreLayer::DoHitTest(int AX, int AY) const
{
    if (!FVisible)
        return false;
    if (!HitTestLocation(float(AX), float(AY)))
        return false;
    // The geometric test runs first; the pixel test adds to it only when alpha hit is on.
    return !FAlphaHit || HitTestBitmap(AX, AY);
}

// --- files ---------------------------------------------------------------------------------------------------------

void TGR32_CoreLayer::GetUsesFile(TGR32_UsesFileList& AList) const
{
    FBitmap->GetUsesFile(AList);
    FFilters->GetUsesFile(AList);
    FShape->GetUsesFile(AList);
}

void TGR32_CoreLayer::SaveSonTags(TZelSonTag* AParent) const
{
    // Each coordinate is stored as a fraction of the page size: with a 1000-pixel-wide page, Left
    // 250 is written as 0.25. Without a page, or with a zero size, the divisor is 1.
    const double w = FPage && FPage->Width() > 0 ? FPage->Width() : 1.0;
    const double h = FPage && FPage->Height() > 0 ? FPage->Height() : 1.0;
    AParent->AddInt(QStringLiteral("Visible"), FVisible ? 1 : 0);
    AParent->AddString(QStringLiteral("Caption"), FCaption);
    AParent->AddSingle(QStringLiteral("Angle"), FAngle);
    TZelSonTag* location = AParent->CreateTag(QStringLiteral("Location"));
    location->AddFloat(QStringLiteral("Left"), FLocation.Left / w);
    location->AddFloat(QStringLiteral("Top"), FLocation.Top / h);
    location->AddFloat(QStringLiteral("Right"), FLocation.Right / w);
    location->AddFloat(QStringLiteral("Bottom"), FLocation.Bottom / h);
    FBitmap->SaveSonTags(AParent->CreateTag(QStringLiteral("Bitmap")));
    AParent->AddInt(QStringLiteral("MasterAlpha"), MasterAlpha());
    FShadow->SaveSonTags(AParent->CreateTag(QStringLiteral("Shadow")));
    FFilters->SaveSonTags(AParent->CreateTag(QStringLiteral("Filters")));
    AParent->AddBool(QStringLiteral("Lock"), FLock, TZelBoolForm::Boolean);
    FShape->SaveSonTags(AParent->CreateTag(QStringLiteral("FShape")));
    // The subclass tags are written after all the base tags.
    SaveSonTagsUnknown(AParent);
}

void TGR32_CoreLayer::LoadSonTags(TZelSonTag* AParent)
{
    // Loading multiplies the fractions back by the page size, undoing the division in SaveSonTags.
    const float w = FPage ? float(FPage->Width()) : 1.0f;
    const float h = FPage ? float(FPage->Height()) : 1.0f;
    BeginLoadSonTags();
    bool lock = FLock;
    bool lockRead = false;
    // The lock is applied last, so that the tags after it in the file still reach their setters.
    FLock = false;
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        if (name == QLatin1String("Visible"))
            FVisible = tag->AsInt(1) != 0;
        else if (name == QLatin1String("Caption"))
            SetCaption(tag->Value());
        else if (name == QLatin1String("Angle"))
            SetAngle(float(StrToFloatAnySep(tag->Value())));
        else if (name == QLatin1String("Location")) {
            TFloatRect r;
            r.Left = float(StrToFloatAnySepDef(tag->FindValue(QStringLiteral("Left")), 0) * w);
            r.Top = float(StrToFloatAnySepDef(tag->FindValue(QStringLiteral("Top")), 0) * h);
            r.Right = float(StrToFloatAnySepDef(tag->FindValue(QStringLiteral("Right")), 0) * w);
            r.Bottom = float(StrToFloatAnySepDef(tag->FindValue(QStringLiteral("Bottom")), 0) * h);
            // A location that becomes non-finite after scaling is replaced by an empty rectangle.
            if (!std::isfinite(r.Left) || !std::isfinite(r.Top) || !std::isfinite(r.Right) || !std::isfinite(r.Bottom))
                r = {};
            SetLocationDirect(r);
        } else if (name == QLatin1String("Bitmap"))
            FBitmap->LoadSonTags(tag);
        else if (name == QLatin1String("MasterAlpha"))
            FBitmap->SetMasterAlpha(uint8_t(std::clamp<int64_t>(tag->AsInt(255), 0, 255)));
        else if (name == QLatin1String("Shadow"))
            FShadow->LoadSonTags(tag);
        else if (name == QLatin1String("Filters"))
            FFilters->LoadSonTags(tag);
        else if (name == QLatin1String("Lock")) {
            lock = tag->AsBool(false);
            lockRead = true;
        } else if (name == QLatin1String("FShape"))
            FShape->LoadSonTags(tag);
        else
            LoadSonTagsUnknown(tag);
    }
    // When the file has no Lock tag, the lock held before loading is restored. Otherwise the layer
    // is unlocked and the stored value is applied through SetLock.
    FLock = !lockRead ? lock : false;
    if (lockRead)
        SetLock(lock);
    Rebuild();
    Changed();
}

void TGR32_CoreLayer::LoadSonTagsUnknown(TZelSonTag*) {}

void TGR32_CoreLayer::SaveSonTagsUnknown(TZelSonTag*) const {}
