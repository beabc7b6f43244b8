#pragma once

#include "GR32.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_HistoryValue.h"
#include "TGR32_UsesFile.h"
#include "ZelGeometry.h"

#include <QFont>
#include <QPainterPath>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TBitmap32;
class TGR32_Bitmap;
class TGR32_Gradient;
class TGR32_History;
class TGR32_HistoryNote;
class TGR32_SoftShadow;
class TZelSonTag;

enum TGR32_TextFillMode { tfmSolid = 0, tfmGradient = 1, tfmTexture = 2 };
enum TGR32_TextHAlign { tahLeft, tahCenter, tahRight };
enum TGR32_TextVAlign { tavTop, tavCenter, tavBottom };

// Font style bits, stored together as one byte.
enum TGR32_TextFontStyleBit : uint8_t { tfsBold = 1, tfsItalic = 2, tfsUnderline = 4, tfsStrikeOut = 8 };

// Styled text: lines of text in a font at a whole-pixel height, with glyph scale and skew, turned as a block,
// filled with a colour, a gradient or a texture, outlined with a contour, optionally with soft-shadow settings
// (drawn by the text layer, or by DrawImage). It measures itself, lays its lines out in a rectangle, fits itself to
// a rectangle and stores itself as tags.
//
// Glyph outlines come from Qt's text shaping (QPainterPath::addText), so complex scripts are shaped and bidi text
// is ordered; glyphs missing in the font are taken from another installed font. The family is resolved through
// TGR32_TextFonts (a missing "Arial" draws with its metric-compatible stand-in).
//
// Layout. Each line's box (L, T, R, B) is the bounding box of its glyph outlines relative to its pen origin (the
// baseline point where it starts), after scale and skew. With h the scaled line height and g = h × CoreLineOffset,
// the block is W = max(R − L) wide and H = (B0 − T0) + Σ(g + h + Bi) for the further lines high: the first line's
// glyphs touch the block's top and each further baseline lies g + h + B below the previous one.
//
// Every setter records a history step under the text's history name (".FontName", ".FontScale.X", ...) and fires
// OnRebuild; an equal value does nothing. The gradient and the texture notify the text too.
class TGR32_Text : public TGR32_HistoryObject
{
public:
    // Longest text and widest contour (pixels) a file may give a text; past them it is damaged or too large.
    // Laying out text takes time and memory in proportion to its length, and a page's texts are a few hundred
    // characters.
    static constexpr int MaxTextLength = 20000;
    static constexpr float MaxContureLength = 2000;

    using TOnRebuild = std::function<void(TGR32_Text* ASender)>;

    explicit TGR32_Text(TGR32_History* AHistory = nullptr);
    TGR32_Text(const TGR32_Text&) = delete;
    TGR32_Text& operator=(const TGR32_Text&) = delete;
    ~TGR32_Text() override;

    QString ClassName() const override { return QStringLiteral("TGR32_Text"); }

    TGR32_History* History() const { return FHistory; }
    const QString& FontName() const { return FFontName; }
    float FontHeight() const { return FFontHeight; }
    uint8_t FontStyle() const { return FFontStyle; }
    TFloatPoint FontScale() const { return FFontScale; }
    float FontSecondScale() const { return FFontSecondScale; }
    TFloatPoint FontSkew() const { return FFontSkew; }
    float CoreAngle() const { return FCoreAngle; }
    float CoreLineOffset() const { return FCoreLineOffset; }
    TGR32_TextHAlign CoreHAlign() const { return FCoreHAlign; }
    TGR32_TextVAlign CoreVAlign() const { return FCoreVAlign; }
    TGR32_TextFillMode FillMode() const { return FFillMode; }
    TColor32 FillSolid() const { return FFillSolid; }
    TGR32_Gradient* FillGradient() const { return FFillGradient.get(); }
    TGR32_Bitmap* FillTexture() const { return FFillTexture.get(); }
    float FillTextureScale() const { return FFillTextureScale; }
    bool ContureEnable() const { return FContureEnable; }
    float ContureLength() const { return FContureLength; }
    TColor32 ContureColor() const { return FContureColor; }
    const QString& Text() const { return FText; }
    const QStringList& Lines() const { return FStringList; }
    TGR32_SoftShadow* Shadow() const { return FShadow.get(); }
    float Curve() const { return FCurve; }
    bool RebuildEnable() const { return FRebuildEnable; }

    void SetFontName(const QString& AValue);
    // Values below 6 are stored as 6.
    void SetFontHeight(float AValue);
    void SetFontStyle(uint8_t AValue);
    void SetFontScale(const TFloatPoint& AValue);
    void SetFontSecondScale(float AValue) { FFontSecondScale = AValue; }
    void SetFontSkew(const TFloatPoint& AValue);
    void SetCoreAngle(float AValue);
    void SetCoreLineOffset(float AValue);
    void SetCoreHAlign(TGR32_TextHAlign AValue);
    void SetCoreVAlign(TGR32_TextVAlign AValue);
    void SetFillMode(TGR32_TextFillMode AValue);
    void SetFillSolid(TColor32 AValue);
    void SetFillTextureScale(float AValue) { FFillTextureScale = AValue; }
    void SetContureEnable(bool AValue);
    void SetContureLength(float AValue);
    void SetContureColor(TColor32 AValue);
    // Stores the text and splits it into lines; a text that is blank after trimming gives one line of one space.
    void SetText(const QString& AValue);
    void SetCurve(float AValue);
    void SetRebuildEnable(bool AValue) { FRebuildEnable = AValue; }
    void SetOnRebuild(TOnRebuild AValue) { FOnRebuild = std::move(AValue); }
    void DoOnRebuild() override;

    // The shadow settings: made (disabled, with this text's history) when missing, or dropped.
    TGR32_SoftShadow* CreateShadow();
    void FreeShadow();

    // All style properties and the text through the setters, gradient and texture, the curve value and the shadow
    // (made or dropped to match the source), as one history step.
    void Assign(const TGR32_Text* ASource);
    // The same without the font height, the glyph scale, the text and the curve value.
    virtual void AssignStyle(const TGR32_Text* ASource);
    bool isEqualTo(const TGR32_Text* AText) const;
    // Whether AText has this text's style (without height, scale, second scale and text) and a shadow equal to
    // AShadow. The shadow is the one a layer shows, so a style of the catalogue (AText, with its own shadow) is found
    // for a text whose shadow lives on its layer: text.isSameStyle(style, layer shadow).
    bool isSameStyle(const TGR32_Text* AText, const TGR32_SoftShadow* AShadow) const;

    // The block size: with AScaled the glyph scale applies, otherwise glyphs are measured at scale (1, 1); the skew
    // applies always. 0 × 0 without lines.
    void CallSize(float& AW, float& AH, bool AScaled) const;
    // CallSize plus, with the contour on, its width c = h / 100 × ContureLength on both sides together.
    void FullSize(float& AW, float& AH, bool AScaled) const;
    // The contour width for the current height and scale (0 with the contour off).
    float ContureWidth(bool AScaled = true) const;

    // Draws the text into ABuffer laid out in ARect. A rectangle whose right lies left of its left draws the text
    // mirrored (the mirror image of the text drawn in the normalised rectangle), one whose bottom lies above its top
    // upside down (likewise on the other axis).
    void Draw(TBitmap32& ABuffer, const TFloatRect& ARect);
    // The text as a picture of its own: AImage becomes the full size (contour included), transparent, the text is
    // drawn into the drawing size and the shadow, when there is one and it is on, is laid under it.
    void DrawImage(TBitmap32& AImage, bool ASaveProportions = true);

    // Fitting to a box (see the .cpp). The fields are written directly, without history.
    void AdaptiveFontWidth(float AWidth, float AHeight);
    void AdaptiveFontHeight(float AWidth, float AHeight);
    void AdaptiveFont(float AWidth, float AHeight, bool AProp);
    TFloatRect AdaptiveRect(const TFloatRect& ARect, bool AProp);
    // Lets AdaptiveRect change the font height.
    bool EnableAdaptiveFont = false;

    void GetUsesFile(TGR32_UsesFileList& AList) const;
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

    // The tile a texture of ATexture pixels is drawn into for a buffer of ABuffer pixels: ATextureScale percent of
    // the buffer's shorter side, keeping the texture's proportions.
    static QSize TextureTileSize(QSize ABuffer, QSize ATexture, float ATextureScale);
    // The glyph outlines of one line with its pen origin at (0, 0), scaled and skewed, as drawn.
    QPainterPath LinePath(int AIndex, bool AScaled = true) const;
    // The font a line is shaped with (resolved family, whole-pixel height, style bits).
    QFont MakeFont() const;

protected:
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;

    virtual void ChangeFontName(const QString& AValue);
    virtual void ChangeFontHeight(float AValue);
    virtual void ChangeFontStyle(uint8_t AValue);
    virtual void ChangeFontScale(const TFloatPoint& AValue);
    virtual void ChangeFontSkew(const TFloatPoint& AValue);
    virtual void ChangeCoreAngle(float AValue);
    virtual void ChangeCoreLineOffset(float AValue);
    virtual void ChangeCoreHAlign(TGR32_TextHAlign AValue);
    virtual void ChangeCoreVAlign(TGR32_TextVAlign AValue);
    virtual void ChangeFillMode(TGR32_TextFillMode AValue);
    virtual void ChangeFillSolid(TColor32 AValue);
    virtual void ChangeContureEnable(bool AValue);
    virtual void ChangeContureLength(float AValue);
    virtual void ChangeContureColor(TColor32 AValue);
    virtual void ChangeText(const QString& AValue);

private:
    struct TLineBox {
        QPainterPath Path;
        QRectF Box; // relative to the pen origin
    };

    void Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld) override;
    void Record2(const QString& AProperty, const TFloatPoint& ANew, const TFloatPoint& AOld);
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);
    static QStringList SplitLines(const QString& AText);
    // The unscaled outlines of every line, shaped once per font and text and kept until either changes.
    std::vector<QPainterPath> RawPaths() const;
    std::vector<TLineBox> LineBoxes(TFloatPoint AScale) const;
    static void BlockSize(const std::vector<TLineBox>& ALines, float AH, float AG, float& AW, float& AHeight);
    bool MakeFillPattern(const TBitmap32& ABuffer, QImage& APattern) const;

    TGR32_History* FHistory;
    QString FFontName;
    float FFontHeight;
    uint8_t FFontStyle = 0;
    TFloatPoint FFontScale{1, 1};
    float FFontSecondScale = 1;
    TFloatPoint FFontSkew{0, 0};
    float FCoreAngle = 0;
    float FCoreLineOffset = -0.25f;
    TGR32_TextHAlign FCoreHAlign = tahCenter;
    TGR32_TextVAlign FCoreVAlign = tavCenter;
    TGR32_TextFillMode FFillMode = tfmGradient;
    TColor32 FFillSolid = 0xFF000000;
    std::unique_ptr<TGR32_Gradient> FFillGradient;
    std::unique_ptr<TGR32_Bitmap> FFillTexture;
    float FFillTextureScale = 45;
    bool FContureEnable = true;
    float FContureLength = 5;
    TColor32 FContureColor = 0xFF1A1A1A;
    QString FText;
    QStringList FStringList;
    std::unique_ptr<TGR32_SoftShadow> FShadow;
    float FCurve = 0;
    bool FRebuildEnable = true;
    TOnRebuild FOnRebuild;

    // Shaping cache: the key it was made for and the outlines.
    mutable std::mutex FCacheMutex;
    mutable QString FCacheKey;
    mutable std::vector<QPainterPath> FCachePaths;
};
