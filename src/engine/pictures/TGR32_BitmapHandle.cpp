/*
 * Implements the grips' pictures and cursors. The owning constructor makes two bitmaps and points
 * the raw pointers at them. Attach frees those bitmaps and copies another handle's pointers
 * instead, so a borrowing handle depends on its source's pictures staying alive. Current chooses
 * the picture that InHandle hit-tests and Draw transforms onto the buffer. Cursor names are mapped
 * to numbers through one mutex-guarded table shared by the whole process.
 */
#include "TGR32_BitmapHandle.h"

#include "TAffineTransformation.h"
#include "ZelValues.h"

#include <QHash>

#include <algorithm>
#include <mutex>

namespace {
// One table for the whole process, mapping cursor names to numbers; Last holds the most recently
// given number, so the first name gets 1.
struct TCursorNumbers {
    std::mutex Mutex;
    QHash<QString, int> Numbers;
    int Last = 0;
};
TCursorNumbers& CursorNumbers()
{
    static TCursorNumbers numbers;
    return numbers;
}
} // namespace

TGR32_BitmapHandle::TGR32_BitmapHandle() = default;

// FRef false marks an owning handle; the raw pointers point into the unique_ptrs and stay valid
// until Attach resets them.
TGR32_BitmapHandle::TGR32_BitmapHandle(TDrawMode ADrawMode)
    : FRef(false), FOwnedEnabled(std::make_unique<TGR32_Bitmap>()), FOwnedDisabled(std::make_unique<TGR32_Bitmap>())
{
    FOwnedEnabled->SetDrawMode(ADrawMode);
    FOwnedDisabled->SetDrawMode(ADrawMode);
    FBitmapEnabled = FOwnedEnabled.get();
    FBitmapDisabled = FOwnedDisabled.get();
}

TGR32_BitmapHandle::~TGR32_BitmapHandle() = default;

void TGR32_BitmapHandle::Assign(const TGR32_BitmapHandle& ASource)
{
    if (&ASource == this)
        return;
    FCursor = ASource.FCursor;
    FCursorId = ASource.FCursorId;
    FCursorName = ASource.FCursorName;
    // An owning handle copies pixels into its own pictures, so later changes to the source do not
    // show; a borrowing one (including a default-constructed handle) just shares the source's
    // pointers. Enabled and Drawed are not copied.
    if (!FRef) {
        if (ASource.FBitmapEnabled)
            FOwnedEnabled->Assign(*ASource.FBitmapEnabled);
        if (ASource.FBitmapDisabled)
            FOwnedDisabled->Assign(*ASource.FBitmapDisabled);
    } else {
        FBitmapEnabled = ASource.FBitmapEnabled;
        FBitmapDisabled = ASource.FBitmapDisabled;
    }
    FPoint = ASource.FPoint;
}

void TGR32_BitmapHandle::Attach(const TGR32_BitmapHandle& ASource)
{
    FCursor = ASource.FCursor;
    FCursorId = ASource.FCursorId;
    FCursorName = ASource.FCursorName;
    // Attach frees the owned pictures before borrowing; unlike Assign it leaves Point unchanged.
    FOwnedEnabled.reset();
    FOwnedDisabled.reset();
    FRef = true;
    FBitmapEnabled = ASource.FBitmapEnabled;
    FBitmapDisabled = ASource.FBitmapDisabled;
}

TGR32_Bitmap* TGR32_BitmapHandle::Current() const
{
    return FEnabled ? FBitmapEnabled : FBitmapDisabled;
}

bool TGR32_BitmapHandle::InHandle(int AX, int AY, float AScale) const
{
    const TGR32_Bitmap* b = Current();
    // The hit square reaches m on each side of the rounded point, right and bottom exclusive.
    // Example: an 8×6 picture at scale 0.5 gives m = 4; Point (10.5, 20) rounds half-even to (10,
    // 20), so x hits in 6..13.
    const int m = b ? int(std::max(b->Width(), b->Height()) * AScale) : 4;
    const int px = int(RoundHalfEven(FPoint.X)), py = int(RoundHalfEven(FPoint.Y));
    return AX >= px - m && AX < px + m && AY >= py - m && AY < py + m;
}

bool TGR32_BitmapHandle::InHandle(float AX, float AY) const
{
    const TGR32_Bitmap* b = Current();
    const float m = b ? float(std::max(b->Width(), b->Height())) : 4.0f;
    const float px = float(RoundHalfEven(FPoint.X)), py = float(RoundHalfEven(FPoint.Y));
    return AX >= px - m && AX < px + m && AY >= py - m && AY < py + m;
}

void TGR32_BitmapHandle::Draw(TBitmap32& ABuffer, float AAngle, bool AFlipX, bool AFlipY) const
{
    const TGR32_Bitmap* b = Current();
    if (!b || b->Empty())
        return;
    TAffineTransformation t;
    // Order matters: the centre goes to the origin, is mirrored and rotated there, then moves to
    // Point, so mirroring uses the picture's own axes.
    t.Translate(-b->Width() / 2.0, -b->Height() / 2.0);
    t.Scale(AFlipX ? -1 : 1, AFlipY ? -1 : 1);
    t.Rotate(0, 0, AAngle);
    t.Translate(FPoint.X, FPoint.Y);
    ABuffer.Transform(*b, t);
}

void TGR32_BitmapHandle::SetCursorName(const QString& AValue)
{
    FCursorName = AValue;
    TCursorNumbers& numbers = CursorNumbers();
    // The lock covers both the lookup and the insert, so two threads naming the same new cursor
    // get one number.
    std::lock_guard lock(numbers.Mutex);
    auto it = numbers.Numbers.find(AValue);
    if (it == numbers.Numbers.end())
        it = numbers.Numbers.insert(AValue, ++numbers.Last);
    FCursorId = it.value();
    FCursor = FCursorId;
}
