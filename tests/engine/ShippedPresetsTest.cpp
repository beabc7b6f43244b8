// The preset files installed with the program: every one must load and every page preset must make a sensible page.
#include "TGR32_PageFormat.h"
#include "TManagerOrientationPreset.h"
#include "TManagerPagePreset.h"
#include "TManagerPreset.h"
#include "TManagerQualityPreset.h"
#include "TManagerUnitsPreset.h"
#include "TZelSon.h"
#include "TestSupport.h"
#include "ZelValues.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two languages times three files: six files are checked.
const char* const Languages[] = {"Eng", "Rus"};
const char* const Files[] = {"Preset.son", "BookPreset.son", "PrintPreset.son"};

// The preset editor accepts sides of 100 to 10000 pixels only; a shipped preset outside that could not be kept.
constexpr int EditorMinPixels = 100;
// The same limits are applied both to a newly created preset and to every shipped one.
constexpr int EditorMaxPixels = 10000;

QString ShippedFile(const char* ALanguage, const char* AFile)
{
    // The path is built under the program's directory, for example
    // BinDir()/Data/Language/Eng/Preset.son.
    return BinDir() + QStringLiteral("/Data/Language/%1/%2").arg(QLatin1String(ALanguage), QLatin1String(AFile));
}

// Counts list items whose caption equals ACaption. A result of 0 means the caption is missing, and
// more than 1 means it is ambiguous.
template <class TList>
int CountCaption(const TList& AList, const QString& ACaption)
{
    int count = 0;
    for (const auto& item : AList)
        count += item->Caption() == ACaption ? 1 : 0;
    return count;
}

// Applies the preset to a fresh page format and returns the pixel size it produces, width first.
std::pair<int, int> PixelSize(const TManagerPagePreset& APreset)
{
    TGR32_PageFormat format;
    APreset.ReadPageFormat(format);
    std::pair<int, int> size;
    format.OriginalSize(size.first, size.second);
    return size;
}

} // namespace

TEST(ShippedPresets, EveryFileLoadsAndEveryPageIsUsable)
{
    for (const char* language : Languages) {
        for (const char* file : Files) {
            const QString path = ShippedFile(language, file);
            SCOPED_TRACE(path.toStdString());

            TZelSon son;
            // The raw tree is checked first, for the root name and the four groups, before the
            // manager interprets it.
            ASSERT_TRUE(son.LoadFrom(path));
            EXPECT_EQ(son.Root()->Name(), QStringLiteral("ManagerPreset"));
            for (const char* group : {"PagePreset", "UnitsPreset", "QualityPreset", "OrientationPreset"})
                EXPECT_NE(son.Root()->FindTag(QLatin1String(group)), nullptr) << group;

            TManagerPreset manager;
            QString error;
            ASSERT_TRUE(manager.LoadSon(path, &error));
            // Loading can succeed and still report a problem in error, so an empty message is
            // required too.
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            ASSERT_FALSE(manager.Page().empty());

            // A new preset starts with the third unit and resolution and the first orientation.
            ASSERT_GE(manager.Units().size(), 3u);
            ASSERT_GE(manager.Quality().size(), 3u);
            ASSERT_GE(manager.Orientation().size(), 2u);
            EXPECT_EQ(manager.Orientation()[0]->Value(), pfoLandscape);
            EXPECT_EQ(manager.Orientation()[1]->Value(), pfoPortrait);
            QSet<int> units;
            for (const auto& u : manager.Units())
                units.insert(u->Value());
            // The set collapses repeated values, so exactly four distinct unit values must be
            // offered.
            EXPECT_EQ(units.size(), 4) << "every unit is offered";
            for (const auto& q : manager.Quality())
                EXPECT_TRUE(q->Value() >= 72 && q->Value() <= 1200) << q->Caption().toStdString();
            {
                // The test owns the preset made here and deletes it itself. A 10 × 15 page in the
                // third unit at the third quality must fit the editor's limits.
                TManagerPagePreset* fresh = TManagerPagePreset::Create(&manager);
                fresh->SetWidth(QStringLiteral("10"));
                fresh->SetHeight(QStringLiteral("15"));
                fresh->SetUnits(manager.Units()[2]->Caption());
                fresh->SetQuality(manager.Quality()[2]->Caption());
                fresh->SetOrientation(manager.Orientation()[0]->Caption());
                const auto [w, h] = PixelSize(*fresh);
                EXPECT_TRUE(w >= EditorMinPixels && h >= EditorMinPixels && w <= EditorMaxPixels &&
                            h <= EditorMaxPixels)
                    << "a new preset is " << w << " x " << h;
                delete fresh;
            }

            QSet<QString> captions;
            for (const auto& preset : manager.Page()) {
                const TManagerPagePreset& p = *preset;
                SCOPED_TRACE(p.Caption().toStdString());
                EXPECT_FALSE(p.Caption().isEmpty());
                EXPECT_FALSE(captions.contains(p.Caption())) << "captions are unique";
                captions.insert(p.Caption());
                EXPECT_GT(p.Group(), 0);
                // Each caption names exactly one entry of its list.
                EXPECT_EQ(CountCaption(manager.Units(), p.Units()), 1) << p.Units().toStdString();
                EXPECT_EQ(CountCaption(manager.Quality(), p.Quality()), 1) << p.Quality().toStdString();
                EXPECT_EQ(CountCaption(manager.Orientation(), p.Orientation()), 1) << p.Orientation().toStdString();
                // Width and height are stored as text and parsed before they are checked.
                const double width = StrToFloatAnySep(p.Width());
                const double height = StrToFloatAnySep(p.Height());
                EXPECT_TRUE(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0);
                EXPECT_GE(width, height) << "the width is the longer side; the orientation shapes the page";

                const auto [w, h] = PixelSize(p);
                // Both the page format's own maximum and the editor's narrower 100..10000 range
                // must hold.
                EXPECT_TRUE(w > 0 && h > 0 && w <= TGR32_PageFormat::MaxPixelSize &&
                            h <= TGR32_PageFormat::MaxPixelSize)
                    << w << " x " << h;
                EXPECT_TRUE(w >= EditorMinPixels && h >= EditorMinPixels && w <= EditorMaxPixels &&
                            h <= EditorMaxPixels)
                    << w << " x " << h;
            }
        }
    }
}

TEST(ShippedPresets, LanguagesOfferTheSameFormats)
{
    for (const char* file : Files) {
        SCOPED_TRACE(file);
        TManagerPreset eng;
        TManagerPreset rus;
        ASSERT_TRUE(eng.LoadSon(ShippedFile("Eng", file)));
        ASSERT_TRUE(rus.LoadSon(ShippedFile("Rus", file)));
        ASSERT_EQ(eng.Page().size(), rus.Page().size());
        // The lists are compared by position, so both languages must keep the same order. Only
        // captions may differ.
        for (size_t i = 0; i < eng.Page().size(); ++i) {
            const TManagerPagePreset& e = *eng.Page()[i];
            const TManagerPagePreset& r = *rus.Page()[i];
            SCOPED_TRACE(e.Caption().toStdString());
            EXPECT_EQ(e.Group(), r.Group());
            // The texts may be written differently in each language, so the parsed numbers are
            // compared.
            EXPECT_EQ(StrToFloatAnySep(e.Width()), StrToFloatAnySep(r.Width()));
            EXPECT_EQ(StrToFloatAnySep(e.Height()), StrToFloatAnySep(r.Height()));
            EXPECT_EQ(PixelSize(e), PixelSize(r));
            TGR32_PageFormat ef;
            TGR32_PageFormat rf;
            e.ReadPageFormat(ef);
            r.ReadPageFormat(rf);
            // The whole page format, not just its pixel size, must match between languages.
            EXPECT_TRUE(ef.isEqual(rf));
        }
        // The unit, quality and orientation lists must carry the same values in the same order.
        ASSERT_EQ(eng.Units().size(), rus.Units().size());
        for (size_t i = 0; i < eng.Units().size(); ++i)
            EXPECT_EQ(eng.Units()[i]->Value(), rus.Units()[i]->Value());
        ASSERT_EQ(eng.Quality().size(), rus.Quality().size());
        for (size_t i = 0; i < eng.Quality().size(); ++i)
            EXPECT_EQ(eng.Quality()[i]->Value(), rus.Quality()[i]->Value());
        ASSERT_EQ(eng.Orientation().size(), rus.Orientation().size());
        for (size_t i = 0; i < eng.Orientation().size(); ++i)
            EXPECT_EQ(eng.Orientation()[i]->Value(), rus.Orientation()[i]->Value());
    }
}
