#pragma once

#include "TGR32_Bitmap.h"
#include "ZelGeometry.h"

#include <QString>

#include <memory>

// The small picture drawn for a grip of the interactive transform tools, with its cursor. A handle either owns its
// two pictures (enabled and disabled look) or borrows another handle's.
class TGR32_BitmapHandle
{
public:
    // Borrowing: no pictures until Attach.
    TGR32_BitmapHandle();
    // Owning: two new pictures drawn with ADrawMode.
    explicit TGR32_BitmapHandle(TDrawMode ADrawMode);
    TGR32_BitmapHandle(const TGR32_BitmapHandle&) = delete;
    TGR32_BitmapHandle& operator=(const TGR32_BitmapHandle&) = delete;
    ~TGR32_BitmapHandle();

    // Copies the cursor, the pictures' contents (into owned pictures) and the point.
    void Assign(const TGR32_BitmapHandle& ASource);
    // Copies the cursor and borrows the source's pictures.
    void Attach(const TGR32_BitmapHandle& ASource);

    // Whether the point lies on the grip: within the larger side of the current picture (times AScale) around
    // Point, rounded; 4 pixels when there is no picture.
    bool InHandle(int AX, int AY, float AScale) const;
    bool InHandle(float AX, float AY) const;
    // Draws the current picture centred on Point, turned by AAngle degrees (counter-clockwise), mirrored as asked.
    void Draw(TBitmap32& ABuffer, float AAngle) const { Draw(ABuffer, AAngle, false, false); }
    void Draw(TBitmap32& ABuffer, float AAngle, bool AFlipX, bool AFlipY) const;

    // The picture in use: the enabled look when Enabled, else the disabled one (null when there is none).
    TGR32_Bitmap* Current() const;

    int Cursor() const { return FCursor; }
    void SetCursor(int AValue) { FCursor = AValue; }
    int CursorId() const { return FCursorId; }
    const QString& CursorName() const { return FCursorName; }
    // Names the cursor file; a process-wide cursor number is given on first use (counting from 1) and becomes the
    // grip's cursor. The editor turns numbers into real cursors.
    void SetCursorName(const QString& AValue);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }
    TGR32_Bitmap* BitmapEnabled() const { return FBitmapEnabled; }
    TGR32_Bitmap* BitmapDisabled() const { return FBitmapDisabled; }
    const TFloatPoint& Point() const { return FPoint; }
    void SetPoint(const TFloatPoint& AValue) { FPoint = AValue; }
    bool Drawed() const { return FDrawed; }
    void SetDrawed(bool AValue) { FDrawed = AValue; }
    bool Ref() const { return FRef; }

private:
    bool FRef = true;
    int FCursor = 0;
    int FCursorId = 0;
    QString FCursorName;
    bool FEnabled = true;
    std::unique_ptr<TGR32_Bitmap> FOwnedEnabled;
    std::unique_ptr<TGR32_Bitmap> FOwnedDisabled;
    TGR32_Bitmap* FBitmapEnabled = nullptr;
    TGR32_Bitmap* FBitmapDisabled = nullptr;
    TFloatPoint FPoint;
    bool FDrawed = false;
};
