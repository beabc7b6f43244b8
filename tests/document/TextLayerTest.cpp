/*
 * Tests the text layer: the range of its manual stretch value, its image size with stretching off,
 * saving and loading its tags (including a save that lacks the proportions tag), and undo of its
 * setters. It also covers laying out empty and very long texts, a golden rendering with the
 * shipped fonts, and a move that keeps the rendered bitmap. Each layer is created on the page's
 * layer list and is never deleted by the test.
 */
#include "DocumentFixture.h"

#include "ImageCompare.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_Text.h"
#include "TGR32_TextFonts.h"
#include "TGR32_TextLayer.h"

TEST(TextLayer, ManualStretchValueIsTakenOnlyBetweenZeroAndSixtyFour)
{
    TDocument doc;
    auto* layer = new TGR32_TextLayer(&doc.Page->Layers());
    // Each pair is the value set and the value read back. 0, 64 and -2 read back as 1, while 63.9
    // and 0.01 are kept as given.
    const std::pair<float, float> cases[] = {{0, 1}, {64, 1}, {-2, 1}, {63.9f, 63.9f}, {0.01f, 0.01f}};
    for (const auto& [value, expected] : cases) {
        layer->SetManualStretchValue(value);
        EXPECT_FLOAT_EQ(layer->ManualStretchValue(), expected) << value;
    }
}

TEST(TextLayer, WithoutStretchingTheImageKeepsTheRectangle)
{
    TDocument doc(400, 300);
    auto* layer = new TGR32_TextLayer(&doc.Page->Layers());
    layer->Text().SetText(QStringLiteral("Привет, мир"));
    layer->SetStretch(false);
    layer->SetLocation({40, 30, 240, 130});
    doc.Project.DoRenderBuffer();
    const TFloatRect r = layer->GetAdjustedLocation();
    // fabs keeps the check valid even if the adjusted rectangle's width or height comes out
    // negative.
    EXPECT_EQ(layer->Image().Width(), int(std::lround(std::fabs(r.Width()))));
    EXPECT_EQ(layer->Image().Height(), int(std::lround(std::fabs(r.Height()))));
}

TEST(TextLayer, TagsRoundTripAndAMissingProportionsTagReadsAsFalse)
{
    TDocument doc;
    auto* layer = new TGR32_TextLayer(&doc.Page->Layers());
    layer->SetLocation({10, 10, 300, 120});
    layer->Text().SetText(QStringLiteral("Title"));
    layer->SetTag(QStringLiteral("Title Заголовок"));
    layer->SetManualStretchValue(2.5f);
    QStringList keys;
    // The handler keeps the keys of the latest rebuild, so after the second SetTag and the render
    // below they must name the layer's tag.
    doc.Project.SetOnRefresh([&](TGR32_RebuildEvent* AEvent) { keys = AEvent->Keys(); });
    layer->SetTag(QStringLiteral("Subtitle"));
    doc.Project.DoRenderBuffer();
    EXPECT_TRUE(keys.contains(QStringLiteral("Tag.LayerText")));

    TZelSon first;
    layer->SaveSonTags(first.Root());
    QStringList names;
    for (TZelSonTag* tag = first.Root()->FirstTag(); tag; tag = tag->Next())
        names << tag->Name();
    // Only the tail from FlipX on is compared, so tags written before it may change. The layer's
    // own tags must follow in this order, with FSaveProportions last.
    EXPECT_EQ(names.mid(names.indexOf(QStringLiteral("FlipX"))),
              (QStringList{"FlipX", "FlipY", "Text", "Stretch", "ManualStretchValue", "Tag", "FSaveProportions"}));
    auto* copy = new TGR32_TextLayer(&doc.Page->Layers());
    copy->LoadSonTags(first.Root());
    EXPECT_EQ(copy->Tag(), QStringLiteral("Subtitle"));
    EXPECT_FLOAT_EQ(copy->ManualStretchValue(), 2.5f);
    EXPECT_TRUE(copy->SaveProportions());
    EXPECT_EQ(copy->Text().Text(), QStringLiteral("Title"));

    TZelSonTag* proportions = first.Root()->FindTag(QStringLiteral("FSaveProportions"));
    // Removing the tag imitates a save made without it, and loading such a save must give false.
    first.Root()->DeleteTag(proportions);
    auto* old = new TGR32_TextLayer(&doc.Page->Layers());
    old->LoadSonTags(first.Root());
    EXPECT_FALSE(old->SaveProportions());
}

TEST(TextLayer, SettersAreUndoable)
{
    TDocument doc;
    auto* layer = new TGR32_TextLayer(&doc.Page->Layers());
    doc.Project.History().SetEnable(true);
    layer->SetStretch(false);
    layer->SetTag(QStringLiteral("x"));
    layer->SetManualStretchValue(3);
    // Three undos reverse the three setters in the opposite order. The one redo then reapplies
    // only the first of them, the stretch switch.
    doc.Project.History().Undo();
    doc.Project.History().Undo();
    doc.Project.History().Undo();
    EXPECT_TRUE(layer->Stretch());
    EXPECT_TRUE(layer->Tag().isEmpty());
    EXPECT_FLOAT_EQ(layer->ManualStretchValue(), 1);
    doc.Project.History().Redo();
    EXPECT_FALSE(layer->Stretch());
}

TEST(TextLayer, EmptyAndLongTextsLayOut)
{
    TDocument doc;
    auto* layer = new TGR32_TextLayer(&doc.Page->Layers());
    layer->SetLocation({10, 10, 600, 400});
    // This first render lays the layer out with no text at all.
    doc.Project.DoRenderBuffer();
    QString text;
    // 10000 characters cycling from a to z, with a line break at every 61st, give 163 breaks.
    for (int i = 0; i < 10000; ++i)
        text += QChar(i % 61 == 60 ? u'\n' : u'a' + char16_t(i % 26));
    layer->Text().SetText(text);
    // This update pair is the only render after the long text is set, so the bitmap checked below
    // comes from it.
    doc.Project.BeginUpdate();
    doc.Project.EndUpdate(false);
    EXPECT_FALSE(layer->Bitmap().Empty());
}

TEST(TextLayer, GoldenTextLayersWithTheShippedFonts)
{
    TGR32_TextFonts::RegisterDataFonts(BinDir());
    TDocument doc(240, 160);
    const float w = float(doc.Page->Width()), h = float(doc.Page->Height());
    auto* title = new TGR32_TextLayer(&doc.Page->Layers());
    title->Text().SetFontName(QStringLiteral("Arial")); // stands for Liberation Sans here
    title->Text().SetText(QStringLiteral("С днём рождения!"));
    title->Text().SetFillMode(tfmSolid);
    title->Text().SetFillSolid(0xFFB02040);
    title->Text().SetContureEnable(true);
    title->Text().SetContureColor(0xFFFFFFFF);
    title->SetLocation({w * 0.05f, h * 0.05f, w * 0.95f, h * 0.4f});
    title->Shadow().SetEnable(true);
    title->Shadow().SetColor(0x80000000);

    auto* turned = new TGR32_TextLayer(&doc.Page->Layers());
    turned->Text().SetFontName(QStringLiteral("Times New Roman"));
    turned->Text().SetText(QStringLiteral("Summer\nÉté 2026"));
    turned->SetLocation({w * 0.3f, h * 0.45f, w * 0.9f, h * 0.95f});
    turned->SetAngle(10);
    turned->SetFlipX(true);

    auto* plain = new TGR32_TextLayer(&doc.Page->Layers());
    plain->Text().SetText(QStringLiteral("fixed box"));
    plain->Text().SetFontHeight(14);
    plain->SetStretch(false);
    plain->SetLocation({w * 0.02f, h * 0.6f, w * 0.3f, h * 0.9f});

    // The page is painted at thumbnail size 0 over an opaque background and compared with the
    // stored image using tolerances 3 and 20.
    const QSize size = doc.Page->GetThumbnailSize(0);
    TBitmap32 out(size.width(), size.height(), 0xFFF0F4F8);
    ASSERT_TRUE(doc.Page->PaintTo(out, out.BoundsRect()));
    EXPECT_TRUE(ImageMatchesGolden(out.Image(), QStringLiteral("document/TextLayers"), 3, 20));
}

TEST(TextLayer, APureMoveKeepsTheRenderedText)
{
    TDocument doc;
    auto* layer = new TGR32_TextLayer(&doc.Page->Layers());
    layer->Text().SetText(QStringLiteral("Move me"));
    layer->SetLocation({20, 20, 300, 120});
    doc.Project.DoRenderBuffer();
    ASSERT_FALSE(layer->NeedsRebuild());
    const QImage before = layer->Bitmap().Image();
    layer->SetLocation({120, 220, 400, 320});
    // A move alone must not mark the layer for rebuild. Comparing constBits then checks that the
    // next update kept the same pixel memory, not just equal pixels.
    EXPECT_FALSE(layer->NeedsRebuild());
    doc.Project.BeginUpdate();
    doc.Project.EndUpdate(false);
    EXPECT_EQ(layer->Bitmap().Image().constBits(), before.constBits()) << "the same pixels, not a new rendering";
}
