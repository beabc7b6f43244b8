// Draws the placeholder pictures of the installation's "Data/Image" folder:
//   plimsor-datagen OUTPUT_FOLDER
// The pictures are drawn, not stored, so they can be improved and regenerated. Texts on them are English, with
// French variants ("_fr") for the French interface.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Every picture is 800 by 600 pixels; all coordinates below are in these pixels.
constexpr int W = 800;
constexpr int H = 600;

// Soft background with a rounded, dashed border: the look of an empty photo place.
void DrawSlot(QPainter& p, QColor ATop, QColor ABottom)
{
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, ATop);
    g.setColorAt(1, ABottom);
    p.fillRect(0, 0, W, H, g);
    QPen pen(QColor(150, 160, 175), 6, Qt::DashLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The border sits 18 px inside each edge, giving a 764 by 564 rectangle with 28 px corner
    // radii.
    p.drawRoundedRect(QRectF(18, 18, W - 36, H - 36), 28, 28);
}

// A picture glyph: a frame with mountains and a sun, centred at (cx, cy), AScale wide.
void DrawPictureGlyph(QPainter& p, double cx, double cy, double AWidth, bool ABroken)
{
    // The frame is always 4:3: at the width of 260 used below it is 260 by 195.
    const double w = AWidth, h = AWidth * 0.75;
    const QRectF frame(cx - w / 2, cy - h / 2, w, h);
    // The outline width grows with the glyph, 11.7 px for a width of 260.
    p.setPen(QPen(QColor(120, 132, 150), w * 0.045, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRoundedRect(frame, w * 0.06, w * 0.06);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(246, 190, 80));
    // The sun sits 72% across and 28% down the frame, with a radius of 8% of the width (20.8 px at
    // 260).
    p.drawEllipse(QPointF(frame.left() + w * 0.72, frame.top() + h * 0.28), w * 0.08, w * 0.08);

    QPainterPath hills;
    hills.moveTo(frame.left() + w * 0.08, frame.bottom() - h * 0.1);
    hills.lineTo(frame.left() + w * 0.36, frame.top() + h * 0.42);
    hills.lineTo(frame.left() + w * 0.55, frame.top() + h * 0.66);
    hills.lineTo(frame.left() + w * 0.68, frame.top() + h * 0.52);
    hills.lineTo(frame.right() - w * 0.08, frame.bottom() - h * 0.1);
    hills.closeSubpath();
    p.setBrush(QColor(112, 160, 190));
    p.drawPath(hills);

    if (ABroken) {
        // A crack across the picture, drawn in the background colour.
        QPainterPath crack;
        // The crack starts above the frame and ends below it by 5% of the width, so it also cuts
        // through the frame's outline.
        crack.moveTo(cx + w * 0.05, frame.top() - w * 0.05);
        crack.lineTo(cx - w * 0.06, cy - h * 0.1);
        crack.lineTo(cx + w * 0.06, cy + h * 0.08);
        crack.lineTo(cx - w * 0.03, frame.bottom() + w * 0.05);
        p.setPen(QPen(QColor(238, 232, 228), w * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(crack);
    }
}

void DrawCaption(QPainter& p, const QString& AText, double AY)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(38);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(95, 105, 122));
    p.drawText(QRectF(40, AY, W - 80, 60), Qt::AlignCenter, AText);
}

QImage Slot(const QString& ACaption)
{
    // The image is not cleared first; DrawSlot's fillRect covers every pixel.
    QImage img(W, H, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    DrawSlot(p, QColor(236, 241, 248), QColor(214, 223, 235));
    // Without a caption the glyph is centred at y 300. With one it moves up to 260, spanning about
    // 162 to 357, and the caption box runs from 410 to 470.
    DrawPictureGlyph(p, W / 2.0, ACaption.isEmpty() ? H / 2.0 : H / 2.0 - 40, 260, false);
    if (!ACaption.isEmpty())
        DrawCaption(p, ACaption, H / 2.0 + 110);
    return img;
}

QImage NotFound(const QString& ACaption)
{
    QImage img(W, H, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    DrawSlot(p, QColor(246, 240, 236), QColor(232, 222, 216));
    DrawPictureGlyph(p, W / 2.0, H / 2.0 - 40, 260, true);
    DrawCaption(p, ACaption, H / 2.0 + 110);
    return img;
}

// A light checkerboard: the canvas of a picture being drawn or cut, where nothing is yet.
QImage DrawBlank()
{
    // No antialiasing is needed: 25 divides both 800 and 600, so the grid is exactly 32 by 24
    // whole cells.
    QImage img(W, H, QImage::Format_ARGB32);
    QPainter p(&img);
    const int cell = 25;
    for (int y = 0; y < H; y += cell)
        for (int x = 0; x < W; x += cell)
            p.fillRect(x, y, cell, cell, ((x / cell + y / cell) % 2) ? QColor(232, 232, 232) : QColor(250, 250, 250));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // A platform already chosen in the environment is kept; offscreen is only the default, and it
    // must be set before QGuiApplication is created.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: plimsor-datagen OUTPUT_FOLDER\n");
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    struct Item {
        const char* Name;
        QImage Image;
    };
    // Every picture is drawn before any is written. Blank.png and Blank_fr.png come out identical
    // because neither has a caption.
    const Item items[] = {
        {"Blank.png", Slot(QString())},
        {"Blank_fr.png", Slot(QString())},
        {"BlankDoubleClick.png", Slot(QStringLiteral("Double-click to add a photo"))},
        {"BlankDoubleClick_fr.png", Slot(QStringLiteral("Double-cliquez pour ajouter une photo"))},
        {"BlankTemplates.png", Slot(QStringLiteral("Your photo here"))},
        {"BlankTemplates_fr.png", Slot(QStringLiteral("Votre photo ici"))},
        {"ImageNotFound.png", NotFound(QStringLiteral("Picture not found"))},
        {"ImageNotFound_fr.png", NotFound(QStringLiteral("Image introuvable"))},
        {"DrawBlank.png", DrawBlank()},
    };
    // The output folder is not created here and must already exist. Writing stops at the first
    // failure with exit code 3, leaving the files already written in place.
    for (const Item& item : items) {
        const QString path = out + QStringLiteral("/") + QString::fromLatin1(item.Name);
        if (!item.Image.save(path)) {
            std::fprintf(stderr, "plimsor-datagen: cannot write %s\n", qPrintable(path));
            return 3;
        }
    }
    return 0;
}
