// Draws the collage resources of the installation's data folder:
//   plimsor-collagegen DATA_FOLDER FONT_FILE STAMP_FILE
// - "Collage/Grid": grid templates (a tag file and its 256 x 256 thumbnail, the layout drawn by the grid engine);
// - "Collage/Mask": black-on-white mask pictures (shapes, digits and letters);
// - "Collage/Text": the sample of the text collage (a word drawn by the text mask of the collage library);
// - "Background/Rim.jpg": the default background of mask and text collages.
// FONT_FILE is the bold face the digits, letters and the sample word are drawn with. Everything is drawn, not
// stored, so it can be improved and regenerated.
#include "GR32_ZelCollage.h"
#include "GR32_ZelCollageTemplate.h"
#include "GR32_ZelCollageTextMask.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageFormat.h"
#include "TZelImageCodec.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Prints the message with the tool's prefix to stderr and returns false, so a writer can end with
// "return Fail(...)". main returns 1 after it by using the comma operator.
bool Fail(const QString& AWhat)
{
    std::fprintf(stderr, "plimsor-collagegen: %s\n", AWhat.toLocal8Bit().constData());
    return false;
}

// --- grid templates ------------------------------------------------------------------------------------------------

struct TGridTemplate {
    // Name is the base of the .son and .jpg file pair. Margin goes to all four page margins, Gap
    // to both layer offsets, Center to the grid's centre flag, Border to the contour and Shadow to
    // the shadow effect.
    const char* Name;
    int Columns;
    int Rows;
    bool Center;
    float Margin;
    float Gap;
    bool Border;
    bool Shadow;
};

// The thumbnail: the layout of the grid engine on a square page, each place a soft photo-like tile.
QImage GridThumbnail(const TGR32_CollageGridGenerate& AGrid, const TGR32_CollageEffect& AEffect)
{
    // A throwaway project whose only page is 256 by 256 pixels, matching the thumbnail. The grid
    // engine lays its places out in pixels that can be drawn one to one.
    TGR32_CoreProject project;
    project.SetDesigned(false);
    project.History().SetEnable(false);
    auto* page = new TGR32_CorePage(&project.Pages());
    page->PageFormat().SetUnits(pfuPx);
    page->PageFormat().SetWidth(256);
    page->PageFormat().SetHeight(256);
    project.SetActivePage(page);
    // No photos are passed, so each generated layer is read only for its location.
    GenerateCollageGrid(project, {}, AGrid, AEffect);
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(QColor(246, 244, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < page->Layers().Count(); ++i) {
        const TFloatRect r = page->Layers().Items(i)->Location();
        const QRectF place(r.Left, r.Top, r.Width(), r.Height());
        // The shadow is drawn first, offset by two pixels, so the tile painted over it leaves only
        // a dark edge at the bottom right.
        if (AEffect.Shadow.Enable)
            p.fillRect(place.translated(2, 2), QColor(0, 0, 0, 70));
        QLinearGradient g(place.topLeft(), place.bottomRight());
        // Each place gets its own hue, 47 degrees after the previous one. For example place 3 gets
        // hue 141 at its top left, fading to hue 171, darker and more saturated, at its bottom
        // right.
        const int hue = (i * 47) % 360;
        g.setColorAt(0, QColor::fromHsv(hue, 60, 235));
        g.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 110, 185));
        p.fillRect(place, g);
        if (AEffect.Conture.Enable) {
            p.setPen(QPen(QColor(255, 255, 255), 2));
            p.setBrush(Qt::NoBrush);
            // Insetting the rectangle by one pixel keeps the 2-pixel white pen inside the place.
            p.drawRect(place.adjusted(1, 1, -1, -1));
        }
    }
    p.end();
    return image;
}

bool WriteGrids(const QString& AFolder)
{
    // There are 24 templates, so a full run writes 48 files.
    const TGridTemplate templates[] = {
        {"Grid 2x2", 2, 2, false, 0.02f, 0.02f, false, false},
        {"Grid 3x3", 3, 3, false, 0.02f, 0.015f, false, false},
        {"Grid 4x4", 4, 4, false, 0.02f, 0.012f, false, false},
        {"Grid 5x5", 5, 5, false, 0.015f, 0.01f, false, false},
        {"Grid 6x6", 6, 6, false, 0.01f, 0.008f, false, false},
        {"Grid 3x2", 3, 2, false, 0.02f, 0.015f, false, false},
        {"Grid 2x3", 2, 3, false, 0.02f, 0.015f, false, false},
        {"Grid 4x3", 4, 3, false, 0.02f, 0.012f, false, false},
        {"Grid 3x4", 3, 4, false, 0.02f, 0.012f, false, false},
        {"Grid 5x4", 5, 4, false, 0.015f, 0.01f, false, false},
        {"Grid 4x5", 4, 5, false, 0.015f, 0.01f, false, false},
        {"Grid 6x4", 6, 4, false, 0.015f, 0.01f, false, false},
        {"Grid 8x6", 8, 6, false, 0.01f, 0.006f, false, false},
        {"Strip 4x1", 4, 1, false, 0.03f, 0.02f, true, true},
        {"Column 1x4", 1, 4, false, 0.03f, 0.02f, true, true},
        {"Centre 4x4", 4, 4, true, 0.02f, 0.012f, false, false},
        {"Centre 5x5", 5, 5, true, 0.015f, 0.01f, false, false},
        {"Centre 6x6", 6, 6, true, 0.01f, 0.008f, false, false},
        {"Centre 5x4", 5, 4, true, 0.015f, 0.01f, false, false},
        {"Centre 7x5", 7, 5, true, 0.01f, 0.008f, false, false},
        {"Framed 3x3", 3, 3, false, 0.05f, 0.03f, true, true},
        {"Framed 4x4 centre", 4, 4, true, 0.04f, 0.025f, true, true},
        {"Framed 2x2", 2, 2, false, 0.06f, 0.04f, true, true},
        {"Mosaic 10x8", 10, 8, false, 0.0f, 0.004f, false, false},
    };
    // A 1000 by 1000 pixel page made once for all templates; it is used only to work out the
    // centre size.
    TGR32_CoreProject sizing;
    sizing.SetDesigned(false);
    sizing.History().SetEnable(false);
    auto* page = new TGR32_CorePage(&sizing.Pages());
    page->PageFormat().SetUnits(pfuPx);
    page->PageFormat().SetWidth(1000);
    page->PageFormat().SetHeight(1000);
    sizing.SetActivePage(page);
    for (const TGridTemplate& t : templates) {
        TGR32_CollageGridGenerate grid;
        grid.Page.Margin = {t.Margin, t.Margin, t.Margin, t.Margin};
        grid.Layer.Count = {t.Columns, t.Rows};
        grid.Layer.Offset = {t.Gap, t.Gap};
        // Called once this template's margins, counts and gaps are set; the centre flag is set
        // only after it.
        DefaultCollageCenterSize(sizing, grid);
        grid.Layer.Center.Enable = t.Center;
        TGR32_CollageEffect effect;
        effect.Conture.Enable = t.Border;
        // The contour width is set to 5 even when the contour is disabled.
        effect.SetContureWidth(5);
        effect.Shadow.Enable = t.Shadow;
        const QString base = AFolder + QLatin1Char('/') + QLatin1String(t.Name);
        // The first file that cannot be written stops the run; files already written stay in the
        // folder.
        if (!SaveCollageGridTemplate(grid, effect, base + QStringLiteral(".son")))
            return Fail(QStringLiteral("cannot write %1.son").arg(base));
        if (!TZelImageCodec::Encode(GridThumbnail(grid, effect), false, base + QStringLiteral(".jpg")))
            return Fail(QStringLiteral("cannot write %1.jpg").arg(base));
    }
    return true;
}

// --- masks ---------------------------------------------------------------------------------------------------------

constexpr int M = 600; // side of a mask picture

QPainterPath Heart(double ACx, double ACy, double AS)
{
    QPainterPath path;
    // The path starts at the bottom tip and goes through two mirrored curves to the notch at the
    // top. For Heart(300, 320, 560) the tip is at y 555.2 and the notch at y 163.2.
    path.moveTo(ACx, ACy + 0.42 * AS);
    path.cubicTo(ACx - 0.75 * AS, ACy - 0.05 * AS, ACx - 0.45 * AS, ACy - 0.62 * AS, ACx, ACy - 0.28 * AS);
    path.cubicTo(ACx + 0.45 * AS, ACy - 0.62 * AS, ACx + 0.75 * AS, ACy - 0.05 * AS, ACx, ACy + 0.42 * AS);
    return path;
}

QPainterPath Star(double ACx, double ACy, double AOuter, double AInner, int APoints, double ATurn = -Pi / 2)
{
    QPolygonF poly;
    // The path has 2 × APoints corners, alternating between the outer and inner radius, Pi /
    // APoints apart. The default turn of -Pi/2 points up because y grows downwards: a five-point
    // star has ten corners 36 degrees apart with the first at the top.
    for (int i = 0; i < 2 * APoints; ++i) {
        const double r = i % 2 ? AInner : AOuter, a = ATurn + i * Pi / APoints;
        poly << QPointF(ACx + r * std::cos(a), ACy + r * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

QPainterPath Polygon(std::initializer_list<QPointF> APoints)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(APoints));
    path.closeSubpath();
    return path;
}

QPainterPath Ellipse(double ACx, double ACy, double ARx, double ARy)
{
    QPainterPath path;
    path.addEllipse(QPointF(ACx, ACy), ARx, ARy);
    return path;
}

// A glyph of AFamily filling most of the picture, centred.
QPainterPath Glyph(const QString& AFamily, const QString& AText)
{
    QFont font(AFamily);
    font.setPixelSize(M);
    font.setBold(true);
    QPainterPath path;
    // addText puts the text's baseline at the origin, so the box is measured before anything is
    // moved.
    path.addText(0, 0, font, AText);
    const QRectF box = path.boundingRect();
    // Scales so the larger side of the glyph becomes 0.82 × 600 = 492 pixels.
    const double scale = 0.82 * M / std::max(box.width(), box.height());
    QTransform t;
    t.translate(M / 2.0, M / 2.0);
    t.scale(scale, scale);
    // The three steps apply to points in reverse order: the box centre moves to the origin, the
    // glyph is scaled, then it moves to the picture centre (300, 300).
    t.translate(-box.center().x(), -box.center().y());
    return t.map(path);
}

std::vector<std::pair<QString, QPainterPath>> Masks(const QString& AFamily)
{
    std::vector<std::pair<QString, QPainterPath>> masks;
    const double c = M / 2.0;
    // Each name becomes the file name of its picture, with ".png" added by WriteMasks.
    masks.emplace_back(QStringLiteral("Heart"), Heart(c, c + 20, 560));
    {
        QPainterPath two = Heart(c - 95, c + 10, 330);
        two.addPath(Heart(c + 95, c + 10, 330));
        // The default odd-even rule would cut a hole where the two hearts overlap; winding fills
        // them as one shape. The same holds for the other shapes built from overlapping pieces.
        two.setFillRule(Qt::WindingFill);
        masks.emplace_back(QStringLiteral("Two hearts"), two);
    }
    masks.emplace_back(QStringLiteral("Star"), Star(c, c + 20, 290, 120, 5));
    masks.emplace_back(QStringLiteral("Star six"), Star(c, c, 290, 160, 6));
    masks.emplace_back(QStringLiteral("Sun"), Star(c, c, 290, 215, 16));
    masks.emplace_back(QStringLiteral("Circle"), Ellipse(c, c, 280, 280));
    masks.emplace_back(QStringLiteral("Oval"), Ellipse(c, c, 280, 200));
    {
        QPainterPath ring = Ellipse(c, c, 285, 285);
        // This path keeps the default odd-even rule, so the inner circle of radius 150 becomes a
        // hole and leaves a ring 135 pixels wide.
        ring.addPath(Ellipse(c, c, 150, 150));
        masks.emplace_back(QStringLiteral("Ring"), ring);
    }
    masks.emplace_back(QStringLiteral("Diamond"), Polygon({{c, 15}, {M - 60.0, c}, {c, M - 15.0}, {60, c}}));
    masks.emplace_back(QStringLiteral("Triangle"), Polygon({{c, 30}, {M - 20.0, M - 60.0}, {20, M - 60.0}}));
    {
        QPolygonF hex;
        for (int i = 0; i < 6; ++i)
            hex << QPointF(c + 285 * std::cos(i * Pi / 3), c + 285 * std::sin(i * Pi / 3));
        QPainterPath path;
        path.addPolygon(hex);
        path.closeSubpath();
        masks.emplace_back(QStringLiteral("Hexagon"), path);
    }
    masks.emplace_back(QStringLiteral("House"), Polygon({{c, 40}, {560, 270}, {490, 270}, {490, 560}, {350, 560},
                                                          {350, 420}, {250, 420}, {250, 560}, {110, 560}, {110, 270},
                                                          {40, 270}}));
    {
        QPainterPath tree = Polygon({{c, 20}, {450, 200}, {390, 200}, {500, 340}, {420, 340}, {540, 480}, {60, 480},
                                     {180, 340}, {100, 340}, {210, 200}, {150, 200}});
        // The trunk starts at y 470, inside the base of the lowest tier at y 480, so trunk and
        // tree join without a gap.
        tree.addRect(260, 470, 80, 110);
        tree.setFillRule(Qt::WindingFill);
        masks.emplace_back(QStringLiteral("Tree"), tree);
    }
    {
        QPainterPath paw = Ellipse(c, 400, 150, 125);
        paw.addPath(Ellipse(150, 250, 55, 75));
        paw.addPath(Ellipse(245, 170, 58, 80));
        paw.addPath(Ellipse(355, 170, 58, 80));
        paw.addPath(Ellipse(450, 250, 55, 75));
        paw.setFillRule(Qt::WindingFill);
        masks.emplace_back(QStringLiteral("Paw"), paw);
    }
    {
        QPainterPath fly;
        fly.setFillRule(Qt::WindingFill);
        fly.addPath(QTransform().translate(195, 200).rotate(-30).map(Ellipse(0, 0, 150, 105)));
        fly.addPath(QTransform().translate(405, 200).rotate(30).map(Ellipse(0, 0, 150, 105)));
        fly.addPath(QTransform().translate(215, 390).rotate(35).map(Ellipse(0, 0, 105, 75)));
        fly.addPath(QTransform().translate(385, 390).rotate(-35).map(Ellipse(0, 0, 105, 75)));
        fly.addPath(Ellipse(c, 310, 28, 190));
        masks.emplace_back(QStringLiteral("Butterfly"), fly);
    }
    {
        QPainterPath cloud = Ellipse(190, 340, 130, 110);
        cloud.addPath(Ellipse(320, 260, 160, 150));
        cloud.addPath(Ellipse(440, 350, 120, 100));
        // The rectangle fills the bottom between the left and right puffs, so the cloud has a flat
        // base.
        cloud.addRect(190, 340, 250, 110);
        cloud.setFillRule(Qt::WindingFill);
        masks.emplace_back(QStringLiteral("Cloud"), cloud);
    }
    // The offset circle is subtracted from the full circle, which leaves a crescent.
    masks.emplace_back(QStringLiteral("Moon"), Ellipse(c, c, 270, 270).subtracted(Ellipse(c + 140, c - 70, 230, 230)));
    {
        QPainterPath flower;
        flower.setFillRule(Qt::WindingFill);
        for (int i = 0; i < 6; ++i)
            flower.addPath(QTransform().translate(c, c).rotate(i * 60).map(Ellipse(0, -150, 85, 140)));
        flower.addPath(Ellipse(c, c, 100, 100));
        masks.emplace_back(QStringLiteral("Flower"), flower);
    }
    {
        QPainterPath apple = Ellipse(230, 340, 170, 200);
        apple.addPath(Ellipse(370, 340, 170, 200));
        apple.addPath(QTransform().translate(360, 110).rotate(-35).map(Ellipse(0, 0, 70, 32)));
        apple.setFillRule(Qt::WindingFill);
        masks.emplace_back(QStringLiteral("Apple"), apple);
    }
    {
        QPainterPath drop;
        drop.moveTo(c, 20);
        drop.cubicTo(c + 60, 180, c + 230, 300, c + 210, 420);
        drop.cubicTo(c + 190, 560, c - 190, 560, c - 210, 420);
        drop.cubicTo(c - 230, 300, c - 60, 180, c, 20);
        masks.emplace_back(QStringLiteral("Drop"), drop);
    }
    {
        QPainterPath square;
        square.addRoundedRect(QRectF(40, 40, M - 80, M - 80), 70, 70);
        masks.emplace_back(QStringLiteral("Rounded square"), square);
    }
    {
        QPainterPath cross;
        cross.addRect(220, 30, 160, 540);
        cross.addRect(30, 220, 540, 160);
        cross.setFillRule(Qt::WindingFill);
        masks.emplace_back(QStringLiteral("Plus"), cross);
    }
    for (int digit = 0; digit <= 9; ++digit)
        masks.emplace_back(QStringLiteral("Digit %1").arg(digit), Glyph(AFamily, QString::number(digit)));
    // The letters are read as UTF-8, so the non-Latin letter keeps its name in the file name, for
    // example "Letter Я".
    for (const char* letter : {"A", "B", "C", "E", "K", "L", "M", "O", "S", "Я"})
        masks.emplace_back(QStringLiteral("Letter %1").arg(QString::fromUtf8(letter)),
                           Glyph(AFamily, QString::fromUtf8(letter)));
    return masks;
}

bool WriteMasks(const QString& AFolder, const QString& AFamily)
{
    for (const auto& [name, path] : Masks(AFamily)) {
        QImage image(M, M, QImage::Format_ARGB32);
        // An opaque white ground with a black shape is the black-on-white form of every mask
        // picture.
        image.fill(0xFFFFFFFF);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, QColor(0, 0, 0));
        p.end();
        if (!TZelImageCodec::Encode(image, false, AFolder + QLatin1Char('/') + name + QStringLiteral(".png")))
            return Fail(QStringLiteral("cannot write the mask %1").arg(name));
    }
    return true;
}

// --- text sample and background ------------------------------------------------------------------------------------

bool WriteText(const QString& AFolder, const QString& AFamily)
{
    TCollageTextMask text;
    text.Text = QStringLiteral("LOVE");
    text.FontName = AFamily;
    const QImage image = DrawCollageTextMask(text, CollageMaskCanvasSize(297, 210, true));
    // A null image, the first check, also counts as a failure.
    if (image.isNull() || !TZelImageCodec::Encode(image, false, AFolder + QStringLiteral("/Text.png")))
        return Fail(QStringLiteral("cannot write the text sample"));
    return true;
}

// A warm paper with a soft darker rim, so that photos laid over it stand out at every edge.
bool WriteRim(const QString& AFile)
{
    // 2000 / 1414 ≈ 1.414, the side ratio of A-series paper.
    const int w = 2000, h = 1414;
    QImage image(w, h, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius is 0.62 × 2000 = 1240. A corner is about 1225 pixels from the centre, so the
    // edges darken almost to the last stop without quite reaching it.
    QRadialGradient g(QPointF(w / 2.0, h / 2.0), w * 0.62);
    g.setColorAt(0, QColor(252, 249, 242));
    g.setColorAt(0.65, QColor(244, 237, 222));
    g.setColorAt(1, QColor(205, 188, 160));
    // The gradient's colours are all opaque and cover the whole image, so the pixels never filled
    // beforehand are all overwritten.
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(178, 150, 110, 160), 6));
    p.setBrush(Qt::NoBrush);
    // The outer line is 6 pixels wide, 40 pixels in from the edge. The fainter 2-pixel line
    // follows 18 pixels further in.
    p.drawRoundedRect(QRectF(40, 40, w - 80, h - 80), 30, 30);
    p.setPen(QPen(QColor(178, 150, 110, 110), 2));
    p.drawRoundedRect(QRectF(58, 58, w - 116, h - 116), 22, 22);
    p.end();
    if (!TZelImageCodec::Encode(image, false, AFile, TZelJpegProps{92, 0, true}))
        return Fail(QStringLiteral("cannot write %1").arg(AFile));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The QGuiApplication must exist before QFontDatabase and the text paths of the masks are
    // used.
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: plimsor-collagegen DATA_FOLDER FONT_FILE STAMP_FILE\n");
        return 1;
    }
    const QString data = QString::fromLocal8Bit(argv[1]);
    // An unreadable font file gives an empty family list, so it is caught by the check below.
    const int font = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
    const QStringList families = QFontDatabase::applicationFontFamilies(font);
    if (families.isEmpty())
        return Fail(QStringLiteral("cannot load the font %1").arg(QString::fromLocal8Bit(argv[2]))), 1;
    const QString family = families.front();
    // mkpath also creates the missing parent folders, such as "Collage" under DATA_FOLDER.
    for (const char* folder : {"Collage/Grid", "Collage/Mask", "Collage/Text", "Background"})
        if (!QDir().mkpath(data + QLatin1Char('/') + QLatin1String(folder)))
            return Fail(QStringLiteral("cannot make %1").arg(QLatin1String(folder))), 1;
    // The steps run in this order and the first failure skips the rest.
    if (!WriteGrids(data + QStringLiteral("/Collage/Grid")) || !WriteMasks(data + QStringLiteral("/Collage/Mask"), family) ||
        !WriteText(data + QStringLiteral("/Collage/Text"), family) ||
        !WriteRim(data + QStringLiteral("/Background/Rim.jpg")))
        return 1;
    // The stamp file is created, or emptied, only after every picture and template has been
    // written. Failing to open it is the last way the run can fail.
    QFile stamp(QString::fromLocal8Bit(argv[3]));
    return stamp.open(QIODevice::WriteOnly) ? 0 : 1;
}
