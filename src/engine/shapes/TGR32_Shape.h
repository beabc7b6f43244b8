#pragma once

#include "GR32.h"
#include "GR32_ZelPolygon.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_HistoryValue.h"
#include "TGR32_UsesFile.h"
#include "ZelGeometry.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TBitmap32;
class TGR32_Bitmap;
class TGR32_Gradient;
class TGR32_History;
class TGR32_HistoryNote;
class TGR32_ShapeBuilder;
class TZelSonTag;

enum TGR32_ShapeFillMode { sfmSolid, sfmGradient, sfmTexture };
enum TGR32_ShapeContureType { sctSolid, sctDouble, sctDashed };

// A filled vector figure with an optional contour: what shape layers draw and what crops a photo. Its builder
// writes a raw outline into Polygon(); Build scales the first outline into a rectangle (mirrored on an axis whose
// extent is negative), rotates it by CoreAngle about its centre and makes the contour; Draw fills the outline
// (even-odd, anti-aliased) with a colour, a gradient or a texture and then the contour with its colour.
//
// Contours, with w = ContureLength × (|width| + 2 × |height|) / 100 (negated for a figure cut, whose contour lies
// outside): solid: the band between the outline and Grow(w); double: the bands 0 .. w/3 and 2w/3 .. w; dashed:
// dashes and gaps of length w along the outline, each dash a band of width w.
//
// Every setter records a history step under the shape's history name (".Builder", ".CoreAngle", ...) and fires
// OnRebuild; an equal value does nothing. Builders replaced by another stay alive in the shape so that undo can
// bring them back.
class TGR32_Shape : public TGR32_HistoryObject
{
public:
    using TOnRebuild = std::function<void(TGR32_Shape* ASender)>;

    explicit TGR32_Shape(TGR32_History* AHistory = nullptr);
    TGR32_Shape(const TGR32_Shape&) = delete;
    TGR32_Shape& operator=(const TGR32_Shape&) = delete;
    ~TGR32_Shape() override;

    QString ClassName() const override { return QStringLiteral("TGR32_Shape"); }

    TGR32_History* History() const { return FHistory; }
    TPolygon32* Polygon() const { return FPolygon.get(); }
    const TPolygon32& Drawed() const { return *FDrawed; }
    // The contour outlines of the last build; null before a build with the contour on.
    const TPolygon32* Conture() const { return FConture.get(); }
    TGR32_ShapeBuilder* Builder() const { return FBuilder; }
    int BuilderCount() const { return int(FBuilders.size()); }
    float CoreAngle() const { return FCoreAngle; }
    TGR32_ShapeFillMode FillMode() const { return FFillMode; }
    TColor32 FillSolid() const { return FFillSolid; }
    TGR32_Gradient* FillGradient() const { return FFillGradient.get(); }
    TGR32_Bitmap* FillTexture() const { return FFillTexture.get(); }
    float FillTextureScale() const { return FFillTextureScale; }
    bool ContureEnable() const { return FContureEnable; }
    TGR32_ShapeContureType ContureType() const { return FContureType; }
    float ContureLength() const { return FContureLength; }
    TColor32 ContureColor() const { return FContureColor; }
    bool RebuildEnable() const { return FRebuildEnable; }

    // Makes ABuilder current (it must belong to this shape: one made by CreateBuilder or already used).
    void SetBuilder(TGR32_ShapeBuilder* ABuilder);
    // A new builder of the named class made current; null (and no change) for a name that is not listed.
    TGR32_ShapeBuilder* CreateBuilder(const QString& AClassName);
    void SetCoreAngle(float AValue);
    void SetFillMode(TGR32_ShapeFillMode AValue);
    void SetFillSolid(TColor32 AValue);
    void SetFillTextureScale(float AValue) { FFillTextureScale = AValue; }
    void SetContureEnable(bool AValue);
    void SetContureType(TGR32_ShapeContureType AValue);
    void SetContureLength(float AValue);
    void SetContureColor(TColor32 AValue);
    void SetRebuildEnable(bool AValue) { FRebuildEnable = AValue; }
    void SetOnRebuild(TOnRebuild AValue) { FOnRebuild = std::move(AValue); }
    void DoOnRebuild();

    // Everything of another shape, as one history step: a new builder of the source builder's class assigned from
    // it, then the properties through the setters, the gradient and the texture.
    virtual void Assign(const TGR32_Shape* ASource);
    // Empties the raw outline.
    void Clear();
    virtual void Build(const TFloatRect& ARect);
    virtual void Draw(TBitmap32& ABuffer, const TFloatRect& ARect);

    // Shape files: a tag tree whose root is named after the class. LoadSon is false (and changes nothing) for a
    // file that does not load or whose root names another class.
    bool LoadSon(const QString& AName);
    bool SaveSon(const QString& AName);
    void GetUsesFile(TGR32_UsesFileList& AList) const;

    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;
    void LoadSonTagsBuilder(TZelSonTag* ATag);
    void SaveSonTagsBuilder(TZelSonTag* AParent) const;

    // The contour width of a rectangle: ContureLength × (|width| + 2 × |height|) / 100, negated for a figure cut.
    float ContureWidth(const TFloatRect& ARect) const;
    bool IsFigureCut() const;

protected:
    virtual void ChangeBuilder(TGR32_ShapeBuilder* AValue);
    virtual void ChangeCoreAngle(float AValue);
    virtual void ChangeFillMode(TGR32_ShapeFillMode AValue);
    virtual void ChangeFillSolid(TColor32 AValue);
    virtual void ChangeContureEnable(bool AValue);
    virtual void ChangeContureType(TGR32_ShapeContureType AValue);
    virtual void ChangeContureLength(float AValue);
    virtual void ChangeContureColor(TColor32 AValue);

    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;

    void Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld);
    // Puts the shape's own values of a step back (builder through its setter, the rest straight into the fields).
    void RestoreShapeValues(const TGR32_HistoryNote& ANote);
    // Makes ABuilder current without recording (and adds it to the owned builders when it is not there).
    void AttachBuilder(TGR32_ShapeBuilder* ABuilder);

    // The fill pattern for a W × H rectangle: false for the solid colour (no pattern), true with the gradient
    // or texture tile in APattern.
    bool MakeFillPattern(const TBitmap32& ABuffer, const TFloatRect& ARect, QImage& APattern) const;
    // Fills ADrawed (when closed) and then, when the contour is on and built, the contour.
    void DrawOutline(TBitmap32& ABuffer, const TFloatRect& ARect, const TPolygon32& ADrawed);

    std::unique_ptr<TPolygon32> FDrawed;
    std::unique_ptr<TPolygon32> FPolygon;
    std::unique_ptr<TPolygon32> FConture;

private:
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);
    void BuildConture(float AW);

    TGR32_History* FHistory;
    TGR32_ShapeBuilder* FBuilder = nullptr;
    std::vector<std::unique_ptr<TGR32_ShapeBuilder>> FBuilders;
    float FCoreAngle = 0;
    TGR32_ShapeFillMode FFillMode = sfmSolid;
    TColor32 FFillSolid = 0xFF838BBA;
    std::unique_ptr<TGR32_Gradient> FFillGradient;
    std::unique_ptr<TGR32_Bitmap> FFillTexture;
    float FFillTextureScale = 30;
    bool FContureEnable = true;
    TGR32_ShapeContureType FContureType = sctSolid;
    float FContureLength = 0.3f;
    TColor32 FContureColor = 0xFF1A1A1A;
    bool FRebuildEnable = true;
    TOnRebuild FOnRebuild;
};

// The dashed contour of an outline: dashes and gaps of length |AW| along the closed outline, each dash closed into
// a band of width AW along its edge normals.
std::unique_ptr<TPolygon32> DashedConture(const TPolygonOutline& AOutline, float AW);
