/*
 * Keeps a multi-line text's font, layout, fill, contour and shadow settings, turns its lines into
 * Qt glyph outlines and paints them into a 32-bit bitmap. Each setter passes its change to the
 * shared history, and HistoryEvent writes undo and redo values straight back into the fields.
 * Field, gradient and texture changes all end in DoOnRebuild, which FRebuildEnable can silence.
 * FText is split into FStringList, and the measuring chain works on that list: MakeFont, then
 * RawPaths (cached under a mutex), then LineBoxes, then BlockSize; Draw, DrawImage and
 * AdaptiveRect all measure through it. SaveSonTags and LoadSonTags write and read the settings as
 * tag trees under the names defined at the top.
 */
#include "TGR32_Text.h"

#include "EGR32_ZelException.h"
#include "EGR32_ZelTooLarge.h"
#include "TBitmap32.h"
#include "TGR32_Bitmap.h"
#include "TGR32_Gradient.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNote.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_SuspendRebuild.h"
#include "TGR32_TextFonts.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Tag names in saved files; through HistoryKey the same strings name the fields in history notes,
// with .X and .Y appended for the two-part values.
const QString FontNameName = QStringLiteral("FontName");
const QString FontHeightName = QStringLiteral("FontHeight");
const QString FontStyleName = QStringLiteral("FontStyle");
const QString FontScaleName = QStringLiteral("FontScale");
const QString FontSkewName = QStringLiteral("FontSkew");
const QString CoreAngleName = QStringLiteral("CoreAngle");
const QString CoreLineOffsetName = QStringLiteral("CoreLineOffset");
const QString CoreHAlignName = QStringLiteral("CoreHAlign");
const QString CoreVAlignName = QStringLiteral("CoreVAlign");
const QString FillModeName = QStringLiteral("FillMode");
const QString FillSolidName = QStringLiteral("FillSolid");
const QString FillGradientName = QStringLiteral("FillGradient");
const QString FillTextureName = QStringLiteral("FillTexture");
const QString ContureEnableName = QStringLiteral("ContureEnable");
const QString ContureLengthName = QStringLiteral("ContureLength");
const QString ContureColorName = QStringLiteral("ContureColor");
const QString TextName = QStringLiteral("Text");
const QString ShadowName = QStringLiteral("Shadow");
const QString CurveName = QStringLiteral("Curve");
const QString XName = QStringLiteral("X");
const QString YName = QStringLiteral("Y");

// Lowest font height ChangeFontHeight stores; smaller requests are raised to it.
constexpr float MinFontHeight = 6;
// Guard: no font is shaped larger than this many pixels, nor a pattern made larger than this on a side.
constexpr int MaxPixelSize = 30000;
// Pixel positions derived from stored values are kept within this (a non-finite one reads as 0).
constexpr int64_t CoordinateLimit = 1000000000;

float ReadFloat(const TZelSonTag* ATag)
{
    return float(StrToFloatAnySep(ATag->Value()));
}

TFloatPoint ReadPoint(const TZelSonTag* ATag)
{
    // Children other than X and Y are ignored; a missing coordinate stays 0 and a repeated one
    // keeps the last value read.
    TFloatPoint p{0, 0};
    for (TZelSonTag* child = ATag->FirstTag(); child; child = child->Next()) {
        if (child->Name() == XName)
            p.X = ReadFloat(child);
        else if (child->Name() == YName)
            p.Y = ReadFloat(child);
    }
    return p;
}

// Scale, then skew, about the pen origin: x' = sx·x − kx·sy·y, y' = sy·y − ky·sx·x (y grows downwards, so a
// positive horizontal skew leans the glyphs to the right and a positive vertical one makes them rise).
QTransform GlyphTransform(TFloatPoint AScale, TFloatPoint ASkew)
{
    return QTransform(AScale.X, -ASkew.Y * AScale.X, -ASkew.X * AScale.Y, AScale.Y, 0, 0);
}

} // namespace

TGR32_Text::TGR32_Text(TGR32_History* AHistory)
    : FHistory(AHistory), FFontName(TGR32_TextFonts::DefaultFontName()),
      FFontHeight(TGR32_TextFonts::DefaultFontHeight), FFillGradient(std::make_unique<TGR32_Gradient>(AHistory)),
      FFillTexture(std::make_unique<TGR32_Bitmap>())
{
    // The gradient shares the text's history, so that a style applied or a gradient edited is undone with the rest;
    // its starting colours are no change of anyone's.
    {
        TGR32_HistoryPause pause(AHistory);
        FFillGradient->SetColors({0xFFFF97CB, 0xFF400080});
    }
    // Edits to the gradient or the texture reach the text's own rebuild callback, and so obey
    // FRebuildEnable like the text's own changes.
    FFillGradient->SetOnRebuild([this](TGR32_Gradient*) { DoOnRebuild(); });
    FFillTexture->SetOnRebuild([this](TGR32_Bitmap*) { DoOnRebuild(); });
}

TGR32_Text::~TGR32_Text()
{
    // History steps that point at this text, its gradient or its shadow are dropped before these
    // objects go.
    if (FHistory) {
        FHistory->Clear(this);
        FHistory->Clear(FFillGradient.get());
        if (FShadow)
            FHistory->Clear(FShadow.get());
    }
    // The callbacks capture this; emptying them keeps the gradient and texture from calling into a
    // text that is being destroyed.
    FFillGradient->SetOnRebuild({});
    FFillTexture->SetOnRebuild({});
}

void TGR32_Text::DoOnRebuild()
{
    // All rebuild notifications pass through here and are silenced while FRebuildEnable is false,
    // as DrawImage arranges around its drawing.
    if (FRebuildEnable && FOnRebuild)
        FOnRebuild(this);
}

// --- Setters ---

void TGR32_Text::Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld)
{
    // Without a history, or when the history refuses the change, nothing is recorded, but the
    // caller still stores the new value; otherwise new and old values go under one key and the
    // change is ended.
    if (!FHistory || !FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_Text::HistoryEvent>(this)))
        return;
    FHistory->SetValue(HistoryKey(AProperty), ANew, AOld);
    FHistory->EndChange(true);
}

void TGR32_Text::Record2(const QString& AProperty, const TFloatPoint& ANew, const TFloatPoint& AOld)
{
    if (!FHistory || !FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_Text::HistoryEvent>(this)))
        return;
    // Two keys, AProperty.X and AProperty.Y, in one change; HistoryEvent reads them back
    // separately.
    FHistory->SetValue(HistoryKey(AProperty + QStringLiteral(".X")), ANew.X, AOld.X);
    FHistory->SetValue(HistoryKey(AProperty + QStringLiteral(".Y")), ANew.Y, AOld.Y);
    FHistory->EndChange(true);
}

void TGR32_Text::SetFontName(const QString& AValue)
{
    if (AValue != FFontName)
        ChangeFontName(AValue);
}

void TGR32_Text::ChangeFontName(const QString& AValue)
{
    RecordChange(FFontName, AValue, FontNameName);
}

void TGR32_Text::SetFontHeight(float AValue)
{
    // A non-finite height is ignored outright, before anything is recorded.
    if (std::isfinite(AValue) && AValue != FFontHeight)
        ChangeFontHeight(AValue);
}

void TGR32_Text::ChangeFontHeight(float AValue)
{
    // Example: with the height at 10, a request of 3 records and stores 6; with the height already
    // at 6, the same request passes the Set check (3 ≠ 6) and records 6 against 6.
    const float value = std::max(AValue, MinFontHeight);
    Record(FontHeightName, value, FFontHeight);
    FFontHeight = value;
    DoOnRebuild();
}

void TGR32_Text::SetFontStyle(uint8_t AValue)
{
    if (AValue != FFontStyle)
        ChangeFontStyle(AValue);
}

void TGR32_Text::ChangeFontStyle(uint8_t AValue)
{
    // Kept in the history as an int64_t, the type HistoryEvent reads back into v before narrowing
    // it to 8 bits.
    RecordChange<int64_t>(FFontStyle, AValue, FontStyleName);
}

void TGR32_Text::SetFontScale(const TFloatPoint& AValue)
{
    if (!(AValue == FFontScale))
        ChangeFontScale(AValue);
}

void TGR32_Text::ChangeFontScale(const TFloatPoint& AValue)
{
    Record2(FontScaleName, AValue, FFontScale);
    FFontScale = AValue;
    DoOnRebuild();
}

void TGR32_Text::SetFontSkew(const TFloatPoint& AValue)
{
    if (!(AValue == FFontSkew))
        ChangeFontSkew(AValue);
}

void TGR32_Text::ChangeFontSkew(const TFloatPoint& AValue)
{
    Record2(FontSkewName, AValue, FFontSkew);
    FFontSkew = AValue;
    DoOnRebuild();
}

void TGR32_Text::SetCoreAngle(float AValue)
{
    if (AValue != FCoreAngle)
        ChangeCoreAngle(AValue);
}

void TGR32_Text::ChangeCoreAngle(float AValue)
{
    RecordChange(FCoreAngle, AValue, CoreAngleName);
}

void TGR32_Text::SetCoreLineOffset(float AValue)
{
    if (AValue != FCoreLineOffset)
        ChangeCoreLineOffset(AValue);
}

void TGR32_Text::ChangeCoreLineOffset(float AValue)
{
    RecordChange(FCoreLineOffset, AValue, CoreLineOffsetName);
}

void TGR32_Text::SetCoreHAlign(TGR32_TextHAlign AValue)
{
    if (AValue != FCoreHAlign)
        ChangeCoreHAlign(AValue);
}

void TGR32_Text::ChangeCoreHAlign(TGR32_TextHAlign AValue)
{
    RecordChange<int64_t>(FCoreHAlign, AValue, CoreHAlignName);
}

void TGR32_Text::SetCoreVAlign(TGR32_TextVAlign AValue)
{
    if (AValue != FCoreVAlign)
        ChangeCoreVAlign(AValue);
}

void TGR32_Text::ChangeCoreVAlign(TGR32_TextVAlign AValue)
{
    RecordChange<int64_t>(FCoreVAlign, AValue, CoreVAlignName);
}

void TGR32_Text::SetFillMode(TGR32_TextFillMode AValue)
{
    if (AValue != FFillMode)
        ChangeFillMode(AValue);
}

void TGR32_Text::ChangeFillMode(TGR32_TextFillMode AValue)
{
    RecordChange<int64_t>(FFillMode, AValue, FillModeName);
}

void TGR32_Text::SetFillSolid(TColor32 AValue)
{
    if (AValue != FFillSolid)
        ChangeFillSolid(AValue);
}

void TGR32_Text::ChangeFillSolid(TColor32 AValue)
{
    RecordChange<int64_t>(FFillSolid, AValue, FillSolidName);
}

void TGR32_Text::SetContureEnable(bool AValue)
{
    if (AValue != FContureEnable)
        ChangeContureEnable(AValue);
}

void TGR32_Text::ChangeContureEnable(bool AValue)
{
    RecordChange(FContureEnable, AValue, ContureEnableName);
}

void TGR32_Text::SetContureLength(float AValue)
{
    if (AValue != FContureLength)
        ChangeContureLength(AValue);
}

void TGR32_Text::ChangeContureLength(float AValue)
{
    RecordChange(FContureLength, AValue, ContureLengthName);
}

void TGR32_Text::SetContureColor(TColor32 AValue)
{
    if (AValue != FContureColor)
        ChangeContureColor(AValue);
}

void TGR32_Text::ChangeContureColor(TColor32 AValue)
{
    RecordChange<int64_t>(FContureColor, AValue, ContureColorName);
}

QStringList TGR32_Text::SplitLines(const QString& AText)
{
    // Line breaks of any system; a break at the very end starts no further line.
    QString text = AText;
    // \r\n is replaced first so that it counts as one break, not two. Example: "a\r\nb\n" becomes
    // "a\nb\n", loses its final break and splits into "a" and "b"; "a\n\nb" keeps an empty middle
    // line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void TGR32_Text::SetText(const QString& AValue)
{
    if (AValue != FText)
        ChangeText(AValue);
}

void TGR32_Text::ChangeText(const QString& AValue)
{
    RecordValue(FText, AValue, TextName);
    // Text that is empty or only white space still yields one line holding a single space, so
    // FStringList is never empty after this method.
    if (AValue.trimmed().isEmpty())
        FStringList = QStringList{QStringLiteral(" ")};
    else
        FStringList = SplitLines(AValue);
    DoOnRebuild();
}

void TGR32_Text::SetCurve(float AValue)
{
    if (AValue == FCurve)
        return;
    RecordChange(FCurve, AValue, CurveName);
}

void TGR32_Text::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode)
{
    // Notes of other objects that share the history are left to them.
    if (ATarget != this)
        return;
    if (AMode == hnmUndo || AMode == hnmRedo) {
        // Straight into the fields: nothing may be recorded while a step runs. The bend value is only kept.
        ANote.GetValue(HistoryKey(FontNameName), FFontName);
        ANote.GetValue(HistoryKey(FontHeightName), FFontHeight);
        int64_t v = 0;
        // Integer-valued fields come back through the int64_t v; enums are taken only within their
        // range and colours are cut to 32 bits, so a note never stores an out-of-range value in
        // these fields.
        if (ANote.GetValue(HistoryKey(FontStyleName), v))
            FFontStyle = uint8_t(v);
        ANote.GetValue(HistoryKey(FontScaleName + QStringLiteral(".X")), FFontScale.X);
        ANote.GetValue(HistoryKey(FontScaleName + QStringLiteral(".Y")), FFontScale.Y);
        ANote.GetValue(HistoryKey(FontSkewName + QStringLiteral(".X")), FFontSkew.X);
        ANote.GetValue(HistoryKey(FontSkewName + QStringLiteral(".Y")), FFontSkew.Y);
        ANote.GetValue(HistoryKey(CoreAngleName), FCoreAngle);
        ANote.GetValue(HistoryKey(CoreLineOffsetName), FCoreLineOffset);
        if (ANote.GetValue(HistoryKey(CoreHAlignName), v) && v >= tahLeft && v <= tahRight)
            FCoreHAlign = TGR32_TextHAlign(v);
        if (ANote.GetValue(HistoryKey(CoreVAlignName), v) && v >= tavTop && v <= tavBottom)
            FCoreVAlign = TGR32_TextVAlign(v);
        if (ANote.GetValue(HistoryKey(FillModeName), v) && v >= tfmSolid && v <= tfmTexture)
            FFillMode = TGR32_TextFillMode(v);
        if (ANote.GetValue(HistoryKey(FillSolidName), v))
            FFillSolid = TColor32(uint64_t(v) & 0xFFFFFFFFu);
        ANote.GetValue(HistoryKey(ContureEnableName), FContureEnable);
        ANote.GetValue(HistoryKey(ContureLengthName), FContureLength);
        if (ANote.GetValue(HistoryKey(ContureColorName), v))
            FContureColor = TColor32(uint64_t(v) & 0xFFFFFFFFu);
        // FStringList is derived again from the restored text; unlike ChangeText, no single-space
        // line replaces a blank text here.
        if (ANote.GetValue(HistoryKey(TextName), FText))
            FStringList = SplitLines(FText);
    }
    // Every mode except hnmDestroy ends in a rebuild notification, undo and redo included.
    if (AMode != hnmDestroy)
        DoOnRebuild();
}

// --- Shadow, copies, comparison ---

TGR32_SoftShadow* TGR32_Text::CreateShadow()
{
    // Made on first request and reused afterwards; the shadow works with the text's history.
    if (!FShadow)
        FShadow = std::make_unique<TGR32_SoftShadow>(FHistory);
    return FShadow.get();
}

void TGR32_Text::FreeShadow()
{
    // Steps that changed the shadow must not outlive it.
    if (FShadow && FHistory)
        FHistory->Clear(FShadow.get());
    FShadow.reset();
}

void TGR32_Text::AssignStyle(const TGR32_Text* ASource)
{
    // A null source or the text itself is ignored.
    if (!ASource || ASource == this)
        return;
    // The setters below run inside one history change that is committed at the end, and the
    // suspension spans them so that the notification comes once, after the block.
    TGR32_HistoryChange change(FHistory);
    {
        TGR32_SuspendRebuild suspend(*this);
        // Font height, font scale, text and curve are not part of the style and stay as they are;
        // Assign adds them.
        SetFontName(ASource->FFontName);
        SetFontStyle(ASource->FFontStyle);
        SetFontSkew(ASource->FFontSkew);
        SetCoreAngle(ASource->FCoreAngle);
        SetCoreLineOffset(ASource->FCoreLineOffset);
        SetCoreHAlign(ASource->FCoreHAlign);
        SetCoreVAlign(ASource->FCoreVAlign);
        SetFillMode(ASource->FFillMode);
        SetFillSolid(ASource->FFillSolid);
        SetContureEnable(ASource->FContureEnable);
        SetContureLength(ASource->FContureLength);
        SetContureColor(ASource->FContureColor);
        FFillGradient->Assign(ASource->FFillGradient.get());
        FFillTexture->Assign(*ASource->FFillTexture);
        FFillTexture->SetName(ASource->FFillTexture->Name());
        // These two are copied straight into the fields, with no history record.
        FFillTextureScale = ASource->FFillTextureScale;
        FFontSecondScale = ASource->FFontSecondScale;
        // The shadow follows the source: it is copied into an existing or new shadow, or freed
        // when the source has none.
        if (ASource->FShadow)
            CreateShadow()->Assign(ASource->FShadow.get());
        else
            FreeShadow();
    }
    change.Commit();
    DoOnRebuild();
}

void TGR32_Text::Assign(const TGR32_Text* ASource)
{
    if (!ASource || ASource == this)
        return;
    TGR32_HistoryChange change(FHistory);
    {
        TGR32_SuspendRebuild suspend(*this);
        // AssignStyle opens and commits its own change inside the one opened here.
        AssignStyle(ASource);
        SetFontHeight(ASource->FFontHeight);
        SetFontScale(ASource->FFontScale);
        SetText(ASource->FText);
        // The curve is copied straight into the field, unrecorded.
        FCurve = ASource->FCurve;
    }
    change.Commit();
    DoOnRebuild();
}

bool TGR32_Text::isSameStyle(const TGR32_Text* AText, const TGR32_SoftShadow* AShadow) const
{
    if (!AText)
        return false;
    // The shadow compared against AText's is AShadow from the caller, so this text's own shadow
    // counts only when passed in, as isEqualTo does. The texture is compared by file name alone;
    // font height and both scales are left out.
    return FFontName == AText->FFontName && FFontStyle == AText->FFontStyle && FFontSkew == AText->FFontSkew &&
           FCoreAngle == AText->FCoreAngle && FCoreLineOffset == AText->FCoreLineOffset &&
           FCoreHAlign == AText->FCoreHAlign && FCoreVAlign == AText->FCoreVAlign && FFillMode == AText->FFillMode &&
           FFillSolid == AText->FFillSolid && FFillGradient->IsEqualTo(AText->FFillGradient.get()) &&
           FFillTexture->Name() == AText->FFillTexture->Name() && FFillTextureScale == AText->FFillTextureScale &&
           FContureEnable == AText->FContureEnable && FContureLength == AText->FContureLength &&
           FContureColor == AText->FContureColor && TGR32_SoftShadow::isEqualTo(AText->FShadow.get(), AShadow);
}

bool TGR32_Text::isEqualTo(const TGR32_Text* AText) const
{
    // Beyond the style, the height, both scales, the text and its split lines must also match.
    return AText && isSameStyle(AText, FShadow.get()) && FFontHeight == AText->FFontHeight &&
           FFontScale == AText->FFontScale && FFontSecondScale == AText->FFontSecondScale && FText == AText->FText &&
           FStringList == AText->FStringList;
}

// --- Shaping and measuring ---

QFont TGR32_Text::MakeFont() const
{
    QFont font(TGR32_TextFonts::ResolveFamily(FFontName));
    // Rounded and clamped to 1..MaxPixelSize pixels: a height of 12.4 becomes 12, and a non-finite
    // one becomes 1.
    font.setPixelSize(std::clamp(RoundIntFiniteClamped(FFontHeight, CoordinateLimit), 1, MaxPixelSize));
    font.setBold(FFontStyle & tfsBold);
    font.setItalic(FFontStyle & tfsItalic);
    font.setUnderline(FFontStyle & tfsUnderline);
    font.setStrikeOut(FFontStyle & tfsStrikeOut);
    // Outlines as designed, the same on every machine and at every size.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferQuality));
    return font;
}

std::vector<QPainterPath> TGR32_Text::RawPaths() const
{
    const QFont font = MakeFont();
    // The key holds the font, the lines and their count. The count tells an empty list from a list
    // with one empty line, since both join to an empty string.
    const QString key =
        font.key() + QLatin1Char('\x01') + FStringList.join(QLatin1Char('\n')) + QString::number(FStringList.size());
    // The lock guards the cache fields that this const method changes; the vector is copied out
    // before the lock is released.
    std::lock_guard lock(FCacheMutex);
    if (key != FCacheKey) {
        FCachePaths.clear();
        FCachePaths.reserve(size_t(FStringList.size()));
        for (const QString& line : FStringList) {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            // An empty line keeps an empty path, so path indices stay equal to line indices. Paths
            // start at the pen origin with the baseline at y = 0, so glyph tops are negative.
            if (!line.isEmpty())
                path.addText(QPointF(0, 0), font, line);
            path.setFillRule(Qt::WindingFill);
            FCachePaths.push_back(path);
        }
        FCacheKey = key;
    }
    return FCachePaths;
}

std::vector<TGR32_Text::TLineBox> TGR32_Text::LineBoxes(TFloatPoint AScale) const
{
    // Scale and skew are applied to each line about its own pen origin, before any placing.
    const QTransform transform = GlyphTransform(AScale, FFontSkew);
    std::vector<TLineBox> result;
    for (const QPainterPath& raw : RawPaths()) {
        TLineBox line;
        line.Path = transform.map(raw);
        line.Path.setFillRule(Qt::WindingFill);
        // An empty line gets a null box, and its zero width and edges still count in BlockSize and
        // Draw.
        line.Box = line.Path.isEmpty() ? QRectF() : line.Path.boundingRect();
        result.push_back(std::move(line));
    }
    return result;
}

QPainterPath TGR32_Text::LinePath(int AIndex, bool AScaled) const
{
    // Every call shapes and transforms all lines; an index out of range gives an empty path.
    const std::vector<TLineBox> lines = LineBoxes(AScaled ? FFontScale : TFloatPoint{1, 1});
    return AIndex >= 0 && size_t(AIndex) < lines.size() ? lines[size_t(AIndex)].Path : QPainterPath();
}

void TGR32_Text::BlockSize(const std::vector<TLineBox>& ALines, float AH, float AG, float& AW, float& AHeight)
{
    // Height is the first line's box height plus, for each later line, the gap AG, the line height
    // AH and the part of the line below its baseline. Example: first box −9..3 (12), AH 10, AG 2,
    // second bottom 3: 12 + 2 + 10 + 3 = 27.
    double w = 0, h = 0;
    for (size_t i = 0; i < ALines.size(); ++i) {
        const QRectF& box = ALines[i].Box;
        w = std::max(w, box.width());
        h += i == 0 ? box.bottom() - box.top() : double(AG) + AH + box.bottom();
    }
    AW = float(w);
    AHeight = float(h);
}

void TGR32_Text::CallSize(float& AW, float& AH, bool AScaled) const
{
    AW = 0;
    AH = 0;
    // No lines give no size; a text set through ChangeText always has at least one line.
    if (FStringList.isEmpty())
        return;
    const TFloatPoint scale = AScaled ? FFontScale : TFloatPoint{1, 1};
    // The line height and the gap scale with the vertical font scale; FCoreLineOffset is the gap
    // as a fraction of that height.
    const float h = FFontHeight * scale.Y;
    BlockSize(LineBoxes(scale), h, h * FCoreLineOffset, AW, AH);
}

float TGR32_Text::ContureWidth(bool AScaled) const
{
    if (!FContureEnable)
        return 0;
    const float h = FFontHeight * (AScaled ? FFontScale.Y : 1);
    // Per cent of the font height: a height of 40 and a length of 5 give a contour 2 pixels wide.
    return h / 100 * FContureLength;
}

void TGR32_Text::FullSize(float& AW, float& AH, bool AScaled) const
{
    CallSize(AW, AH, AScaled);
    // Added once on each axis; Draw shifts the glyphs by half of it, leaving the other half at the
    // far side.
    const float c = ContureWidth(AScaled);
    AW += c;
    AH += c;
}

// --- Drawing ---

QSize TGR32_Text::TextureTileSize(QSize ABuffer, QSize ATexture, float ATextureScale)
{
    // A texture without pixels gives an empty size, which MakeFillPattern rejects.
    if (ATexture.width() <= 0 || ATexture.height() <= 0)
        return QSize();
    const double k = double(ATexture.height()) / ATexture.width();
    int w = 0, h = 0;
    // The buffer's shorter side sets the tile. In a tall buffer the width is ATextureScale per
    // cent of the buffer's width; otherwise the height is that per cent of its height. The other
    // side keeps the texture's aspect. Example: buffer 200×100, texture 64×32 (k 0.5), scale 50: h
    // = 50, w = 100.
    if (ABuffer.width() < ABuffer.height()) {
        w = RoundIntFiniteClamped(double(ATextureScale) * ABuffer.width() / 100, CoordinateLimit);
        h = RoundIntFiniteClamped(w * k, CoordinateLimit);
    } else {
        h = RoundIntFiniteClamped(double(ABuffer.height()) / 100 * ATextureScale, CoordinateLimit);
        w = RoundIntFiniteClamped(h / k, CoordinateLimit);
    }
    return QSize(w, h);
}

bool TGR32_Text::MakeFillPattern(const TBitmap32& ABuffer, QImage& APattern) const
{
    // A gradient pattern covers the whole buffer and is drawn into a separate bitmap.
    if (FFillMode == tfmGradient) {
        TBitmap32 pattern;
        if (!pattern.SetSize(ABuffer.Width(), ABuffer.Height()))
            return false;
        FFillGradient->Draw(pattern, pattern.BoundsRect());
        APattern = pattern.Image();
        return true;
    }
    if (FFillMode == tfmTexture) {
        TGR32_Bitmap texture;
        texture.ApplyResampler(ABuffer);
        // A named texture file takes precedence over the bitmap held in FFillTexture.
        if (!FFillTexture->Name().isEmpty())
            texture.LoadImageEn(FFillTexture->Name(), QPoint(ABuffer.Width(), ABuffer.Height()));
        else if (!FFillTexture->Empty())
            texture.Assign(*FFillTexture);
        if (texture.Empty())
            return false; // the solid pattern
        const QSize tile =
            TextureTileSize(ABuffer.BoundsRect().size(), QSize(texture.Width(), texture.Height()), FFillTextureScale);
        // Guard: a tile must have pixels and stay of a sane size.
        if (tile.width() < 1 || tile.height() < 1 || tile.width() > MaxPixelSize || tile.height() > MaxPixelSize)
            return false;
        TBitmap32 pattern;
        // The texture is drawn scaled into one tile, and the image brush made from it in Draw
        // repeats that tile.
        if (!pattern.SetSize(tile.width(), tile.height()))
            return false;
        pattern.Draw(pattern.BoundsRect(), texture);
        APattern = pattern.Image();
        return true;
    }
    // Solid fill, or any failure above, returns false, and Draw then uses the solid colour.
    return false;
}

void TGR32_Text::Draw(TBitmap32& ABuffer, const TFloatRect& ARect)
{
    if (FStringList.isEmpty() || ABuffer.Empty())
        return;
    // A fill mode outside the three known values draws nothing at all.
    if (FFillMode != tfmSolid && FFillMode != tfmGradient && FFillMode != tfmTexture)
        return;
    QImage pattern;
    const bool hasPattern = MakeFillPattern(ABuffer, pattern);

    // A rectangle given right before left or bottom before top asks for a mirrored or upside-down
    // text; the edges are then put back in order.
    const bool mirror = ARect.Right < ARect.Left, upsideDown = ARect.Bottom < ARect.Top;
    const double left = std::min(ARect.Left, ARect.Right), right = std::max(ARect.Left, ARect.Right);
    const double top = std::min(ARect.Top, ARect.Bottom), bottom = std::max(ARect.Top, ARect.Bottom);

    const std::vector<TLineBox> lines = LineBoxes(FFontScale);
    const float h = FFontHeight * FFontScale.Y, g = h * FCoreLineOffset;
    float blockW = 0, blockH = 0;
    BlockSize(lines, h, g, blockW, blockH);
    const double c = ContureWidth(true);
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;

    // The block turned about the rectangle's centre (counter-clockwise on screen), then mirrored about it.
    const double a = double(FCoreAngle) * M_PI / 180, cs = std::cos(a), sn = std::sin(a);
    // QTransform products apply from left to right: to the centre, turn, mirror, back.
    QTransform place = QTransform::fromTranslate(-cx, -cy) * QTransform(cs, -sn, sn, cs, 0, 0) *
                       QTransform::fromScale(mirror ? -1 : 1, upsideDown ? -1 : 1) * QTransform::fromTranslate(cx, cy);

    QPainter painter(&ABuffer.Image());
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QBrush fill = hasPattern ? QBrush(pattern) : QBrush(QColor::fromRgba(FFillSolid));
    QPen contour(QColor::fromRgba(FContureColor), c, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    double t = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QRectF& box = lines[i].Box;
        // t is the running baseline offset from the block top. For the first line it starts at −(h
        // + top), so adding h gives −top, the glyphs' height above the baseline. Later lines add h
        // after the previous line's gap and descent, the same sum BlockSize builds.
        if (i == 0)
            t = -(h + box.top());
        t += h;
        const double w = box.width();
        // The line's glyph box (not its pen) is aligned, so that side bearings do not push glyphs out.
        double x = 0;
        switch (FCoreHAlign) {
        case tahLeft: x = left; break;
        case tahCenter: x = cx - w / 2; break;
        case tahRight: x = right - w; break;
        }
        // Subtracting box.left turns the aligned box position into a pen position.
        x -= box.left();
        double y = 0;
        switch (FCoreVAlign) {
        case tavTop: y = top + t; break;
        case tavCenter: y = t + cy - blockH / 2; break;
        case tavBottom: y = t + bottom - blockH; break;
        }
        // Advanced before the empty check, so an empty line still takes up its height in the
        // block.
        t += g + box.bottom();
        if (lines[i].Path.isEmpty())
            continue;
        // The contour is half outside the glyphs: the block moves by half its width on both axes.
        const QTransform pen = QTransform::fromTranslate(x + c / 2, y + c / 2) * place;
        const QPainterPath path = pen.map(lines[i].Path);
        // The contour is stroked first and the fill is painted over it, covering the stroke's
        // inner half.
        if (c > 0) {
            painter.setPen(contour);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(path);
    }
}

void TGR32_Text::DrawImage(TBitmap32& AImage, bool ASaveProportions)
{
    float w = 0, h = 0, fw = 0, fh = 0;
    CallSize(w, h, true);
    FullSize(fw, fh, true);
    // The image holds the full size, contour included, with each side rounded and clamped to
    // 1..MaxPixelSize.
    const int iw = std::clamp(RoundIntFiniteClamped(fw, CoordinateLimit), 1, MaxPixelSize),
              ih = std::clamp(RoundIntFiniteClamped(fh, CoordinateLimit), 1, MaxPixelSize);
    // Transparent in the colour of the outermost paint, so that anti-aliased edges do not fringe.
    const TColor32 clear = (FContureEnable ? FContureColor : FFillSolid) & 0x00FFFFFF;
    if (!AImage.SetSize(iw, ih, clear))
        return;
    AImage.Clear(clear);
    const bool wasEnabled = FRebuildEnable;
    FRebuildEnable = false;
    // Draw gets the block size without the contour; its shift by half the contour leaves room for
    // the whole stroke within fw × fh.
    Draw(AImage, TFloatRect{0, 0, w, h});
    FRebuildEnable = wasEnabled;
    // The shadow is drawn onto the finished image.
    if (FShadow)
        FShadow->Draw(AImage, ASaveProportions);
}

// --- Fitting ---

void TGR32_Text::AdaptiveFontWidth(float AWidth, float AHeight)
{
    // The largest of AHeight, AHeight − 2, ... whose unscaled width is at most AWidth, never below 1. Widths grow
    // with the height, so the search starts near the estimate and walks from there.
    auto widthAt = [this](float AFontHeight) {
        FFontHeight = AFontHeight;
        float w = 0, hh = 0;
        CallSize(w, hh, false);
        return w;
    };
    float height = AHeight;
    // A height of at most 1, or one that already fits, is kept, raised to at least 1.
    if (height <= 1 || widthAt(height) <= AWidth) {
        FFontHeight = std::max(height, 1.0f);
        return;
    }
    const float w0 = widthAt(height);
    int steps = 1;
    if (w0 > 0 && AWidth > 0)
        steps = std::max(1, int(std::floor((height - height * AWidth / w0) / 2)) - 1);
    float candidate = std::max(1.0f, height - 2 * float(steps));
    // From a candidate that fits, the search walks up by 2 while the next height fits and stays
    // below the start height. Otherwise it walks down by 2 until one fits or 1 is reached.
    if (widthAt(candidate) <= AWidth) {
        while (candidate + 2 < height && widthAt(candidate + 2) <= AWidth)
            candidate += 2;
    } else {
        while (candidate > 1 && widthAt(candidate) > AWidth)
            candidate = std::max(1.0f, candidate - 2);
    }
    // Heights here go straight into FFontHeight, unrecorded and not raised to MinFontHeight.
    FFontHeight = candidate;
}

void TGR32_Text::AdaptiveFontHeight(float, float AHeight)
{
    float w = 0, h = 0;
    CallSize(w, h, false);
    const int n = int(FStringList.size());
    // The height is divided by the square of the line count: 3 lines and a height of 90 give 10.
    // AWidth is not used.
    if (h > 0 && n > 0)
        FFontHeight = AHeight / float(n * n);
}

void TGR32_Text::AdaptiveFont(float AWidth, float AHeight, bool AProp)
{
    // With EnableAdaptiveFont off, the font is left as it is.
    if (!EnableAdaptiveFont)
        return;
    // AProp picks the width search, which keeps proportions; otherwise the line-count rule sets
    // the height.
    if (AProp)
        AdaptiveFontWidth(AWidth, AHeight);
    else
        AdaptiveFontHeight(AWidth, AHeight);
}

TFloatRect TGR32_Text::AdaptiveRect(const TFloatRect& ARect, bool AProp)
{
    float fw = 0, fh = 0;
    CallSize(fw, fh, true);
    if (fh <= 0)
        return ARect;
    // The box sides are taken as positive whole pixels, so a mirrored rectangle measures the same.
    const int bw = std::abs(RoundIntFiniteClamped(double(ARect.Right) - ARect.Left, CoordinateLimit));
    const int bh = std::abs(RoundIntFiniteClamped(double(ARect.Bottom) - ARect.Top, CoordinateLimit));
    auto agrees = [bw, bh](float AW, float AH) {
        return std::abs(RoundIntFiniteClamped(AW, CoordinateLimit) - bw) <= 1 &&
               std::abs(RoundIntFiniteClamped(AH, CoordinateLimit) - bh) <= 1;
    };
    // A text whose scaled size is already within a pixel of the rectangle, or that has no lines,
    // keeps the rectangle.
    if (agrees(fw, fh) || FStringList.isEmpty())
        return ARect;
    const float cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
    auto centred = [cx, cy](float AW, float AH) {
        return TFloatRect{cx - AW / 2, cy - AH / 2, cx + AW / 2, cy + AH / 2};
    };
    AdaptiveFont(float(bw), float(bh), AProp);
    if (FFontHeight >= 1) {
        float w = 0, h = 0;
        CallSize(w, h, false);
        if (h > 0) {
            // Non-proportional fitting stretches the unscaled block to fill the box exactly: a 50
            // × 20 block in a 100 × 30 box gets a scale of 2 × 1.5. Proportional fitting resets
            // the scale to 1.
            if (AProp || w <= 0)
                FFontScale = {1, 1};
            else
                FFontScale = {float(bw) / w, float(bh) / h};
        }
        CallSize(w, h, true);
        // The new rectangle has the rounded fitted size, centred on the old centre, with its edges
        // in ascending order.
        return agrees(w, h) ? ARect
                            : centred(float(RoundIntFiniteClamped(w, CoordinateLimit)),
                                      float(RoundIntFiniteClamped(h, CoordinateLimit)));
    }
    // A fitted height below 1 is replaced by 1, and the unscaled size at that height is returned,
    // centred.
    FFontHeight = 1;
    float w = 0, h = 0;
    CallSize(w, h, false);
    return centred(w, h);
}

// --- Files ---

void TGR32_Text::GetUsesFile(TGR32_UsesFileList& AList) const
{
    // Only the fill texture names a file of its own.
    FFillTexture->GetUsesFile(AList);
}

void TGR32_Text::SaveSonTags(TZelSonTag* AParent) const
{
    AParent->AddString(FontNameName, FFontName);
    AParent->AddSingle(FontHeightName, FFontHeight);
    AParent->AddInt(FontStyleName, FFontStyle);
    // Two-part values are nested tags with X and Y children, the form ReadPoint reads.
    TZelSonTag* scale = AParent->CreateTag(FontScaleName);
    scale->AddSingle(XName, FFontScale.X);
    scale->AddSingle(YName, FFontScale.Y);
    TZelSonTag* skew = AParent->CreateTag(FontSkewName);
    skew->AddSingle(XName, FFontSkew.X);
    skew->AddSingle(YName, FFontSkew.Y);
    AParent->AddSingle(CoreAngleName, FCoreAngle);
    AParent->AddSingle(CoreLineOffsetName, FCoreLineOffset);
    AParent->AddInt(CoreHAlignName, FCoreHAlign);
    AParent->AddInt(CoreVAlignName, FCoreVAlign);
    AParent->AddInt(FillModeName, FFillMode);
    AParent->AddColor(FillSolidName, FFillSolid);
    FFillGradient->SaveSonTags(AParent->CreateTag(FillGradientName));
    FFillTexture->SaveSonTags(AParent->CreateTag(FillTextureName), QString());
    AParent->AddInt(ContureEnableName, FContureEnable ? 1 : 0);
    AParent->AddSingle(ContureLengthName, FContureLength);
    AParent->AddColor(ContureColorName, FContureColor);
    AParent->AddString(TextName, FText);
    // A shadow tag is written only when the text has a shadow.
    if (FShadow)
        FShadow->SaveSonTags(AParent->CreateTag(ShadowName));
    AParent->AddSingle(CurveName, FCurve);
    // The hook for further tags runs last; here it writes nothing.
    SaveSonTagsUnknown(AParent);
}

void TGR32_Text::LoadSonTags(TZelSonTag* AParent)
{
    // Freed first, so that a file with no Shadow tag leaves the text without a shadow.
    FreeShadow();
    {
        TGR32_SuspendRebuild suspend(*this);
        for (TZelSonTag* tag = AParent ? AParent->FirstTag() : nullptr; tag; tag = tag->Next()) {
            const QString& name = tag->Name();
            if (name == FontNameName) {
                // Values go through the setters, so an unchanged value is skipped, a non-finite
                // font height is ignored and a small one is raised to 6. Tags absent from the file
                // leave their fields as they were.
                SetFontName(tag->Value());
            } else if (name == FontHeightName) {
                SetFontHeight(ReadFloat(tag));
            } else if (name == FontStyleName) {
                // Only the low 8 bits of the stored style are kept.
                SetFontStyle(uint8_t(StrToIntSon(tag->Value()) & 0xFF));
            } else if (name == FontScaleName) {
                SetFontScale(ReadPoint(tag));
            } else if (name == FontSkewName) {
                SetFontSkew(ReadPoint(tag));
            } else if (name == CoreAngleName) {
                SetCoreAngle(ReadFloat(tag));
            } else if (name == CoreLineOffsetName) {
                SetCoreLineOffset(ReadFloat(tag));
            } else if (name == CoreHAlignName) {
                // An out-of-range enum value is skipped, leaving the current setting.
                const int64_t v = StrToIntSon(tag->Value());
                if (v >= tahLeft && v <= tahRight)
                    SetCoreHAlign(TGR32_TextHAlign(v));
            } else if (name == CoreVAlignName) {
                const int64_t v = StrToIntSon(tag->Value());
                if (v >= tavTop && v <= tavBottom)
                    SetCoreVAlign(TGR32_TextVAlign(v));
            } else if (name == FillModeName) {
                const int64_t v = StrToIntSon(tag->Value());
                if (v >= tfmSolid && v <= tfmTexture)
                    SetFillMode(TGR32_TextFillMode(v));
            } else if (name == FillSolidName) {
                SetFillSolid(StrToColorSon(tag->Value()));
            } else if (name == FillGradientName) {
                FFillGradient->LoadSonTags(tag);
            } else if (name == FillTextureName) {
                FFillTexture->LoadSonTags(tag, QString());
            } else if (name == ContureEnableName) {
                SetContureEnable(ReadBool(tag));
            } else if (name == ContureLengthName) {
                const float length = ReadFloat(tag);
                // The contour width and the text length are checked against limits before they are
                // set.
                EGR32_ZelTooLarge::Check(length, -MaxContureLength, MaxContureLength, "a text contour's width");
                SetContureLength(length);
            } else if (name == ContureColorName) {
                SetContureColor(StrToColorSon(tag->Value()));
            } else if (name == TextName) {
                EGR32_ZelTooLarge::Check(int(tag->Value().size()), 0, MaxTextLength, "a text's length");
                SetText(tag->Value());
            } else if (name == ShadowName) {
                // A repeated Shadow tag replaces the shadow loaded before it.
                FreeShadow();
                CreateShadow()->LoadSonTags(tag);
            } else if (name == CurveName) {
                FCurve = ReadFloat(tag);
            } else {
                // Tags with other names go to LoadSonTagsUnknown, which does nothing here.
                LoadSonTagsUnknown(tag);
            }
        }
    }
    // One rebuild notification covers the whole load, sent after the block.
    DoOnRebuild();
}

void TGR32_Text::LoadSonTagsUnknown(TZelSonTag*) {}

void TGR32_Text::SaveSonTagsUnknown(TZelSonTag*) const {}
