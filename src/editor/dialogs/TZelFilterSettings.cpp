/*
 * Describes the adjustable settings of each filter class by numeric codes, edits them, and manages
 * the named presets kept per class in the "Filter" folders. Params lists a class's codes,
 * captions, ranges and control kinds. Position and SetPosition translate between a filter's stored
 * values and whole control positions, and Color and SetColor handle the colour codes. TPresetList
 * gathers a class's presets from every folder that Folders returns, marking those outside the user
 * folder as base, and SaveUser writes back only the user's own ones. ThumbnailBase and ApplyPreset
 * build a preset's small preview: first the photo with the layer's other filters, then the preset
 * on top.
 */
#include "TZelFilterSettings.h"

#include "TBitmap32.h"
#include "TGR32_AncientPhotoFilter.h"
#include "TGR32_BCSCorrectFilter.h"
#include "TGR32_BloatFilter.h"
#include "TGR32_ColorizeFilter.h"
#include "TGR32_ContrastFilter.h"
#include "TGR32_DarknessFilter.h"
#include "TGR32_DisturbanceFilter.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_GammaFilter.h"
#include "TGR32_GausianBlurFilter.h"
#include "TGR32_HSLCorrectFilter.h"
#include "TGR32_LightnessFilter.h"
#include "TGR32_MonochromeFilter.h"
#include "TGR32_SaturationFilter.h"
#include "TGR32_TwirlFilter.h"
#include "TManagerFolder.h"
#include "TMessageCatalog.h"
#include "TZelImageCodec.h"
#include "ZelValues.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace ZelFilterSettings {

namespace {

// A slider setting whose positions run from AMin to AMax inclusive.
TParam Track(int ACode, const char* ACaption, int AMin, int AMax)
{
    return {ACode, QString::fromUtf8(ACaption), AMin, AMax, TParam::pkTrack};
}

// A colour setting has no range (0 and 0); SetPosition leaves it alone, and it is read and written
// through Color and SetColor.
TParam Colour(int ACode, const char* ACaption)
{
    return {ACode, QString::fromUtf8(ACaption), 0, 0, TParam::pkColor};
}

// Stored value / 100 shown as a whole position.
int Hundredths(double AValue)
{
    // A non-finite value shows as 0; for example, a gamma of 1.25 shows as position 125.
    return std::isfinite(AValue) ? RoundInt(AValue * 100) : 0;
}

// The tone filter that the contrast and saturation classes set: the one in the same list.
TGR32_BCSCorrectFilter* ToneFilter(const TGR32_CoreFilter& AFilter)
{
    // The contrast and saturation classes keep no value of their own: it lives in the BCS filter
    // of the same collection. A filter outside any collection gets nullptr, so its position reads
    // 0 and a new position is dropped.
    return AFilter.FilterCollection() ? AFilter.FilterCollection()->GetFilterByClass<TGR32_BCSCorrectFilter>()
                                      : nullptr;
}

const TParam* FindParam(const QString& AClassName, int ACode, QList<TParam>& AStore)
{
    // The returned pointer points into AStore, so the caller must keep that list alive while using
    // it; a list local to this function would be gone on return.
    AStore = Params(AClassName);
    for (const TParam& p : AStore)
        if (p.Code == ACode)
            return &p;
    return nullptr;
}

} // namespace

// Each class has its own block of codes (HSL 100–102, colorize 200–202, and so on up to gamma
// 1400), so a code alone tells both the class and the setting.
QList<TParam> Params(const QString& AClassName)
{
    const QString& c = AClassName;
    if (c == QLatin1String("TGR32_HSLCorrectFilter"))
        return {Track(100, "Оттенок", -180, 180), Track(101, "Насыщенность", -255, 255),
                Track(102, "Свечение", -255, 255)};
    if (c == QLatin1String("TGR32_ColorizeFilter"))
        return {Track(200, "Оттенок", 0, 360), Track(201, "Насыщенность", 0, 100),
                Track(202, "Освещенность", 0, 100)};
    // The paper check is a 0-or-1 setting: SetPosition stores it as a bool and Position reads it
    // back as 0 or 1.
    if (c == QLatin1String("TGR32_AncientPhotoFilter"))
        return {{300, QStringLiteral("Рисовать фон"), 0, 1, TParam::pkCheck}, Colour(301, "Цвет фона"),
                Track(302, "Оттенок", 0, 360), Track(303, "Насыщенность", 0, 100),
                Track(304, "Освещенность", 0, 100)};
    if (c == QLatin1String("TGR32_ContrastFilter"))
        return {Track(400, "Значение", 0, 255)};
    if (c == QLatin1String("TGR32_SaturationFilter"))
        return {Track(500, "Значение", 0, 255)};
    if (c == QLatin1String("TGR32_LightnessFilter"))
        return {Track(600, "Значение", 0, 255)};
    if (c == QLatin1String("TGR32_DarknessFilter"))
        return {Track(700, "Значение", 0, 255)};
    if (c == QLatin1String("TGR32_MonochromeFilter"))
        return {Track(800, "Уровень", 0, 255), Colour(801, "Основной цвет"), Colour(802, "Дополнительный цвет")};
    if (c == QLatin1String("TGR32_BloatFilter"))
        return {Track(900, "Значение", -10, 50)};
    // The positions are hundredths of the stored scale, so 100–1100 means a scale from 1.0 to
    // 11.0.
    if (c == QLatin1String("TGR32_DisturbanceFilter"))
        return {Track(1000, "Значение", 100, 1100)};
    if (c == QLatin1String("TGR32_TwirlFilter"))
        return {Track(1100, "Значение", 0, 50)};
    if (c == QLatin1String("TGR32_GausianBlurFilter"))
        return {Track(1200, "Радиус", 0, 100)};
    if (c == QLatin1String("TGR32_BCSCorrectFilter"))
        return {Track(1300, "Яркость", 0, 255), Track(1301, "Контраст", 0, 100), Track(1302, "Насыщенность", 0, 255)};
    if (c == QLatin1String("TGR32_GammaFilter"))
        return {Track(1400, "Значение", 0, 700)};
    // An unknown class gets an empty list, which HasSettings reads as having no settings.
    return {};
}

bool HasSettings(const QString& AClassName)
{
    return !Params(AClassName).isEmpty();
}

int Position(const TGR32_CoreFilter& AFilter, int ACode)
{
    const TGR32_CoreFilter* f = &AFilter;
    // The HSL codes are looked up by code first; asked of a filter of any other class, they read
    // 0.
    switch (ACode) {
    case 100: return dynamic_cast<const TGR32_HSLCorrectFilter*>(f) ? static_cast<const TGR32_HSLCorrectFilter*>(f)->Hue() : 0;
    case 101: return dynamic_cast<const TGR32_HSLCorrectFilter*>(f) ? static_cast<const TGR32_HSLCorrectFilter*>(f)->Saturation() : 0;
    case 102: return dynamic_cast<const TGR32_HSLCorrectFilter*>(f) ? static_cast<const TGR32_HSLCorrectFilter*>(f)->Lightness() : 0;
    default: break;
    }
    if (auto* c = dynamic_cast<const TGR32_ColorizeFilter*>(f))
        return ACode == 200 ? c->Hue() : ACode == 201 ? c->Saturation() : ACode == 202 ? Hundredths(c->Luminosity()) : 0;
    if (auto* a = dynamic_cast<const TGR32_AncientPhotoFilter*>(f))
        return ACode == 300   ? int(a->DrawPaper())
               : ACode == 302 ? a->Hue()
               : ACode == 303 ? a->Saturation()
               : ACode == 304 ? Hundredths(a->Luminosity())
                              : 0;
    // Both classes read from the shared BCS filter, code 400 giving its contrast and 500 its
    // saturation.
    if (dynamic_cast<const TGR32_ContrastFilter*>(f) || dynamic_cast<const TGR32_SaturationFilter*>(f)) {
        const TGR32_BCSCorrectFilter* tone = ToneFilter(AFilter);
        return !tone ? 0 : ACode == 400 ? tone->Contrast() : ACode == 500 ? tone->Saturation() : 0;
    }
    if (auto* l = dynamic_cast<const TGR32_LightnessFilter*>(f))
        return ACode == 600 ? l->Amount() : 0;
    if (auto* d = dynamic_cast<const TGR32_DarknessFilter*>(f))
        return ACode == 700 ? d->Amount() : 0;
    if (auto* m = dynamic_cast<const TGR32_MonochromeFilter*>(f))
        return ACode == 800 ? m->Level() : 0;
    if (auto* b = dynamic_cast<const TGR32_BloatFilter*>(f))
        return ACode == 900 ? Hundredths(b->Scale()) : 0;
    if (auto* d = dynamic_cast<const TGR32_DisturbanceFilter*>(f))
        return ACode == 1000 ? Hundredths(d->Scale()) : 0;
    if (auto* t = dynamic_cast<const TGR32_TwirlFilter*>(f))
        return ACode == 1100 ? Hundredths(t->Scale()) : 0;
    if (auto* g = dynamic_cast<const TGR32_GausianBlurFilter*>(f))
        return ACode == 1200 ? Hundredths(g->Radius()) : 0;
    if (auto* t = dynamic_cast<const TGR32_BCSCorrectFilter*>(f))
        return ACode == 1300 ? t->Brightness() : ACode == 1301 ? t->Contrast() : ACode == 1302 ? t->Saturation() : 0;
    if (auto* g = dynamic_cast<const TGR32_GammaFilter*>(f))
        return ACode == 1400 ? Hundredths(g->Gamma()) : 0;
    // Any other class, or a code not belonging to the filter's class, reads 0.
    return 0;
}

void SetPosition(TGR32_CoreFilter& AFilter, int ACode, int APosition)
{
    QList<TParam> store;
    const TParam* param = FindParam(AFilter.ClassName(), ACode, store);
    // The code is looked up among the filter's own class parameters, so codes of another class and
    // unknown codes change nothing. Colour codes are also skipped here, while the check goes
    // through as 0 or 1.
    if (!param || param->Kind == TParam::pkColor)
        return;
    // The position is clamped to the parameter's range before storing; for example, a hue of 200
    // on the HSL filter becomes 180, and a bloat of -20 becomes -10.
    const int v = std::clamp(APosition, param->Min, param->Max);
    TGR32_CoreFilter* f = &AFilter;
    if (auto* h = dynamic_cast<TGR32_HSLCorrectFilter*>(f)) {
        // Because the code was found for this class, the last branch of each chain receives only
        // the remaining code of that class.
        if (ACode == 100) h->SetHue(int16_t(v));
        else if (ACode == 101) h->SetSaturation(int16_t(v));
        else h->SetLightness(int16_t(v));
    } else if (auto* c = dynamic_cast<TGR32_ColorizeFilter*>(f)) {
        if (ACode == 200) c->SetHue(v);
        else if (ACode == 201) c->SetSaturation(v);
        else c->SetLuminosity(v / 100.0);
    } else if (auto* a = dynamic_cast<TGR32_AncientPhotoFilter*>(f)) {
        if (ACode == 300) a->SetDrawPaper(v != 0);
        else if (ACode == 302) a->SetHue(v);
        else if (ACode == 303) a->SetSaturation(v);
        else if (ACode == 304) a->SetLuminosity(v / 100.0);
    } else if (dynamic_cast<TGR32_ContrastFilter*>(f) || dynamic_cast<TGR32_SaturationFilter*>(f)) {
        // Code 400 sets the shared filter's contrast, and otherwise (500) its saturation. Without
        // a BCS filter in the collection, the change is lost.
        if (TGR32_BCSCorrectFilter* tone = ToneFilter(AFilter))
            ACode == 400 ? tone->SetContrast(v) : tone->SetSaturation(v);
    } else if (auto* l = dynamic_cast<TGR32_LightnessFilter*>(f)) {
        l->SetAmount(v);
    } else if (auto* d = dynamic_cast<TGR32_DarknessFilter*>(f)) {
        d->SetAmount(v);
    } else if (auto* m = dynamic_cast<TGR32_MonochromeFilter*>(f)) {
        m->SetLevel(uint8_t(v));
    } else if (auto* b = dynamic_cast<TGR32_BloatFilter*>(f)) {
        // This and the following float settings store a hundredth of the position; for example,
        // 150 becomes 1.5.
        b->SetScale(float(v / 100.0));
    } else if (auto* d = dynamic_cast<TGR32_DisturbanceFilter*>(f)) {
        d->SetScale(float(v / 100.0));
    } else if (auto* t = dynamic_cast<TGR32_TwirlFilter*>(f)) {
        t->SetScale(float(v / 100.0));
    } else if (auto* g = dynamic_cast<TGR32_GausianBlurFilter*>(f)) {
        g->SetRadius(float(v / 100.0));
    } else if (auto* t = dynamic_cast<TGR32_BCSCorrectFilter*>(f)) {
        if (ACode == 1300) t->SetBrightness(v);
        else if (ACode == 1301) t->SetContrast(v);
        else t->SetSaturation(v);
    } else if (auto* g = dynamic_cast<TGR32_GammaFilter*>(f)) {
        g->SetGamma(float(v / 100.0));
    }
}

TColor32 Color(const TGR32_CoreFilter& AFilter, int ACode)
{
    // Only 301 (ancient photo paper) and 801 and 802 (the two monochrome colours) are colour
    // codes; anything else reads 0.
    if (auto* a = dynamic_cast<const TGR32_AncientPhotoFilter*>(&AFilter); a && ACode == 301)
        return a->PaperColor();
    if (auto* m = dynamic_cast<const TGR32_MonochromeFilter*>(&AFilter))
        return ACode == 801 ? m->AColor() : ACode == 802 ? m->BColor() : 0;
    return 0;
}

void SetColor(TGR32_CoreFilter& AFilter, int ACode, TColor32 AColor)
{
    // Any other class or code is ignored.
    if (auto* a = dynamic_cast<TGR32_AncientPhotoFilter*>(&AFilter); a && ACode == 301)
        a->SetPaperColor(AColor);
    else if (auto* m = dynamic_cast<TGR32_MonochromeFilter*>(&AFilter)) {
        if (ACode == 801)
            m->SetAColor(AColor);
        else if (ACode == 802)
            m->SetBColor(AColor);
    }
}

QStringList Folders()
{
    QStringList base;
    // The base filter folders come first and the user folder is appended unless already listed, so
    // TPresetList::Load reads the user's presets last.
    TManagerFolder::Global().EnumPath(base, QStringLiteral("Filter"), TManagerFolderFlag(mffBase | mffRootFolder));
    const QString user = UserFolder();
    if (!user.isEmpty() && !base.contains(user))
        base << user;
    return base;
}

QString UserFolder()
{
    QStringList user;
    // The first folder of the user's enumeration is used; with none, an empty string is returned,
    // and SaveUser then returns false.
    TManagerFolder::Global().EnumPath(user, QStringLiteral("Filter"),
                                      TManagerFolderFlag(mffAdvance | mffRootFolder | mffOverride));
    return user.isEmpty() ? QString() : user.first();
}

QString PresetFile(const QString& AFolder, const QString& AClassName)
{
    QString folder = AFolder;
    // A separator is added only when the folder is non-empty and lacks one; "C:/F" with
    // TGR32_GammaFilter gives "C:/F/TGR32_GammaFilter.son", while an empty folder gives the bare
    // file name.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator()))
        folder += QLatin1Char('/');
    return folder + AClassName + QStringLiteral(".son");
}

// FList owns the preset copies that FItems point to.
TPresetList::TPresetList() : FList(std::make_unique<TGR32_FilterCollection>()) {}

TPresetList::~TPresetList() = default;

void TPresetList::Load(const QString& AClassName, const QStringList& AFolders, const QString& AUserFolder)
{
    FItems.clear();
    // A reload starts from nothing, so calling it again never doubles the list.
    FList->Clear();
    for (const QString& folder : AFolders) {
        TGR32_FilterCollection file;
        // Missing or unreadable files are skipped without error.
        if (!file.LoadSon(PresetFile(folder, AClassName)))
            continue;
        // The paths are compared after cleanPath, so a trailing separator or "./" part does not
        // make the user folder count as base.
        const bool base = QDir::cleanPath(folder) != QDir::cleanPath(AUserFolder);
        for (int i = 0; i < file.Count(); ++i) {
            const TGR32_CoreFilter* read = file.Filter(i);
            // A file of the class holds that class only: anything else in it is not one of its presets.
            if (read->ClassName() != AClassName || read->Deleted())
                continue;
            // The file's collection is destroyed at the end of each loop pass, so each preset is
            // copied into FList, which keeps the copy alive for FItems.
            TGR32_CoreFilter* copy = TGR32_CoreFilter::CreateByName(AClassName, FList.get());
            copy->Assign(read);
            FItems.push_back({copy, folder, base});
        }
    }
}

bool TPresetList::SaveUser(const QString& AClassName, const QString& AUserFolder, int ASkip,
                           const TGR32_CoreFilter* AExtra) const
{
    // The user folder is created when missing; an empty name or a failed creation returns false
    // without writing.
    if (AUserFolder.isEmpty() || !QDir().mkpath(AUserFolder))
        return false;
    TGR32_FilterCollection out;
    for (int i = 0; i < Count(); ++i) {
        // ASkip drops one item by index (a value matching no index drops none), and base presets
        // are never written into the user's file.
        if (i == ASkip || FItems[size_t(i)].Base)
            continue;
        TGR32_CoreFilter::CreateByName(AClassName, &out)->Assign(FItems[size_t(i)].Filter);
    }
    // AExtra is appended after the kept presets.
    if (AExtra)
        TGR32_CoreFilter::CreateByName(AClassName, &out)->Assign(AExtra);
    // The whole file is written anew from the user's presets.
    return out.SaveSon(PresetFile(AUserFolder, AClassName));
}

QString CheckName(const QString& AName, const TPresetList& AList, int AEditing)
{
    const QString name = AName.trimmed();
    if (name.isEmpty())
        return TMessageCatalog::Text(QStringLiteral("LANG_INPUT_NAME"));
    // These are the characters not allowed in file names; any control character below 32 is
    // refused as well.
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar ch : name)
        if (forbidden.contains(ch) || ch.unicode() < 32)
            return TMessageCatalog::Text(QStringLiteral("LANG_FILTER_PRESET_BAD_NAME"));
    // Names are compared trimmed and without regard to case. The preset at AEditing is skipped so
    // it can keep its own name, and an empty return means the name is accepted.
    for (int i = 0; i < AList.Count(); ++i)
        if (i != AEditing && AList.Items()[size_t(i)].Filter->Caption().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return TMessageCatalog::Text(QStringLiteral("LANG_FILTER_PRESET_NAME_USED"));
    return {};
}

QImage ThumbnailBase(const QString& AFile, int ASide, const TGR32_FilterCollection* AList, int AExcept)
{
    // An empty file name or a side of zero or less gives a null image.
    if (AFile.isEmpty() || ASide <= 0)
        return {};
    // A JPEG is decoded at the largest reduction still at least this size: a 24-MP photo costs an eighth.
    const TZelImageDecoded decoded = TZelImageCodec::Decode(AFile, QSize(ASide, ASide));
    if (decoded.Image.isNull())
        return {};
    TBitmap32 bitmap;
    // The image is fitted into an ASide square keeping its aspect; for example, 4000×3000 at 200
    // becomes 200×150.
    bitmap.SetImage(
        decoded.Image.scaled(ASide, ASide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32));
    if (AList)
        for (int i = 0; i < AList->Count(); ++i) {
            TGR32_CoreFilter* filter = AList->Filter(i);
            // Every enabled, undeleted filter except the one at AExcept is painted in list order.
            // The base then shows the photo with the layer's other filters, leaving the edited
            // filter to ApplyPreset.
            if (i != AExcept && filter->Enable() && !filter->Deleted())
                filter->DoPaint(bitmap);
        }
    return bitmap.Image();
}

QImage ApplyPreset(const QImage& ABase, const TGR32_CoreFilter& APreset)
{
    TBitmap32 bitmap;
    bitmap.SetImage(ABase);
    // The preset is painted onto a bitmap set from ABase, and that bitmap's image is returned.
    const_cast<TGR32_CoreFilter&>(APreset).DoPaint(bitmap);
    return bitmap.Image();
}

} // namespace ZelFilterSettings
