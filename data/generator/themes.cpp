// Draws the marker, cursor and skin pictures of the installation's "Data" folder:
//   plimsor-themegen MARKER_FOLDER CURSOR_FOLDER [SKIN_FOLDER]
// MARKER_FOLDER receives "Enabled/" and "Disabled/" with the handle pictures of the selection overlays (and their
// "@2x" variants for screens of device pixel ratio 2); CURSOR_FOLDER receives the pointer pictures, each with its
// hot spot in the PNG text chunk "HotSpot" ("x,y" in pixels of the 1x picture). Everything is drawn, not stored,
// so the look can be changed here and regenerated. SKIN_FOLDER (the "Skin" folder) receives the workspace picture
// "Background.jpg" of each skin ("Light/", "Dark/"), the area around the page in the editor.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Colours of the enabled and disabled looks.
struct TLook {
    QColor Fill;
    QColor Edge;
    QColor Accent;
};
const TLook Enabled{QColor(255, 255, 255), QColor(32, 32, 32), QColor(30, 100, 200)};
const TLook Disabled{QColor(224, 224, 224), QColor(140, 140, 140), QColor(150, 150, 150)};

// Draws one picture at 1x and 2x: APaint draws into a painter scaled so that it always works in 1x pixels.
bool Save(const QString& AFolder, const QString& AName, int ASize,
          const std::function<void(QPainter&, double)>& APaint, const QString& AHotSpot = QString())
{
    for (int ratio : {1, 2}) {
        QImage img(ASize * ratio, ASize * ratio, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(ratio, ratio);
            APaint(p, ASize);
        }
        if (!AHotSpot.isEmpty())
            img.setText(QStringLiteral("HotSpot"), AHotSpot);
        const QString path = AFolder + QStringLiteral("/") + AName + (ratio == 2 ? QStringLiteral("@2x") : QString()) +
                             QStringLiteral(".png");
        if (!img.save(path)) {
            std::fprintf(stderr, "plimsor-themegen: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

// --- handles -------------------------------------------------------------------------------------------------------

// A square grip with a dark edge, centred in the picture.
std::function<void(QPainter&, double)> Square(const TLook& ALook, bool AAccent, double AInset)
{
    return [=](QPainter& p, double s) {
        p.setPen(QPen(ALook.Edge, 1));
        p.setBrush(AAccent ? ALook.Accent : ALook.Fill);
        p.drawRect(QRectF(AInset + 0.5, AInset + 0.5, s - 2 * AInset - 1, s - 2 * AInset - 1));
    };
}

// A round grip; ACross adds the four-way cross of a move grip.
std::function<void(QPainter&, double)> Round(const TLook& ALook, bool ACross, bool AAccent)
{
    return [=](QPainter& p, double s) {
        const double r = s / 2 - 1;
        const QPointF c(s / 2, s / 2);
        p.setPen(QPen(ALook.Edge, 1));
        p.setBrush(AAccent ? ALook.Accent : ALook.Fill);
        p.drawEllipse(c, r, r);
        if (ACross) {
            p.setPen(QPen(AAccent ? ALook.Fill : ALook.Edge, 1.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(c.x() - r * 0.55, c.y()), QPointF(c.x() + r * 0.55, c.y()));
            p.drawLine(QPointF(c.x(), c.y() - r * 0.55), QPointF(c.x(), c.y() + r * 0.55));
        }
    };
}

// The rotation grip: a ring with an arrow head.
std::function<void(QPainter&, double)> RotateGrip(const TLook& ALook)
{
    return [=](QPainter& p, double s) {
        const QPointF c(s / 2, s / 2);
        p.setPen(QPen(ALook.Edge, 1));
        p.setBrush(ALook.Fill);
        p.drawEllipse(c, s / 2 - 1, s / 2 - 1);
        const double r = s / 2 - 4;
        QRectF ring(c.x() - r, c.y() - r, 2 * r, 2 * r);
        p.setPen(QPen(ALook.Accent, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(ring, 30 * 16, 270 * 16);
        const double a = 30 * M_PI / 180;
        const QPointF tip(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        QPainterPath head;
        head.moveTo(tip + QPointF(-3, -2));
        head.lineTo(tip + QPointF(2, -3));
        head.lineTo(tip + QPointF(1, 2));
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ALook.Accent);
        p.drawPath(head);
    };
}

// A diamond: a point of a shape's contour.
std::function<void(QPainter&, double)> Diamond(const TLook& ALook)
{
    return [=](QPainter& p, double s) {
        QPainterPath d;
        d.moveTo(s / 2, 0.5);
        d.lineTo(s - 0.5, s / 2);
        d.lineTo(s / 2, s - 0.5);
        d.lineTo(0.5, s / 2);
        d.closeSubpath();
        p.setPen(QPen(ALook.Edge, 1));
        p.setBrush(ALook.Fill);
        p.drawPath(d);
    };
}

bool DrawMarker(const QString& AFolder)
{
    const char* corners[] = {"TL", "TR", "BR", "BL"};
    const char* sides[] = {"T", "R", "B", "L"};
    for (const auto& [sub, look] : {std::pair{"Enabled", Enabled}, std::pair{"Disabled", Disabled}}) {
        const QString dir = AFolder + QStringLiteral("/") + QString::fromLatin1(sub);
        if (!QDir().mkpath(dir))
            return false;
        bool ok = Save(dir, QStringLiteral("TransformLayerSubMove"), 15, Round(look, true, true)) &&
                  Save(dir, QStringLiteral("TransformLayerRotate"), 15, RotateGrip(look)) &&
                  Save(dir, QStringLiteral("TransformLayerHighlight"), 9, Round(look, false, true)) &&
                  Save(dir, QStringLiteral("TransformShapePoint"), 9, Diamond(look));
        for (const char* c : corners) {
            ok = ok &&
                 Save(dir, QStringLiteral("TransformLayerCorner") + QString::fromLatin1(c), 9, Square(look, false, 0)) &&
                 Save(dir, QStringLiteral("TransformGroupLayerCorner") + QString::fromLatin1(c), 9,
                      Square(look, true, 0)) &&
                 Save(dir, QStringLiteral("CoreLayerCorner") + QString::fromLatin1(c), 7, Square(look, false, 1));
        }
        for (const char* side : sides)
            ok = ok && Save(dir, QStringLiteral("TransformLayerSide") + QString::fromLatin1(side), 9,
                            Square(look, false, 1.5));
        if (!ok)
            return false;
    }
    return true;
}

// --- cursors -------------------------------------------------------------------------------------------------------

constexpr int CursorSize = 32;

// A double-headed arrow through the centre, turned by AAngle degrees (0 = left-right), white with a dark edge.
QPainterPath DoubleArrow(double AAngle)
{
    const double c = CursorSize / 2.0;
    QPainterPath a;
    // Along the x axis: shaft 3 px thick, heads 9 px wide and 6 px long, 24 px from tip to tip.
    a.moveTo(-12, 0);
    a.lineTo(-6, -4.5);
    a.lineTo(-6, -1.5);
    a.lineTo(6, -1.5);
    a.lineTo(6, -4.5);
    a.lineTo(12, 0);
    a.lineTo(6, 4.5);
    a.lineTo(6, 1.5);
    a.lineTo(-6, 1.5);
    a.lineTo(-6, 4.5);
    a.closeSubpath();
    QTransform t;
    t.translate(c, c);
    t.rotate(AAngle);
    return t.map(a);
}

std::function<void(QPainter&, double)> Arrows(std::initializer_list<double> AAngles, QColor AFill)
{
    QPainterPath all;
    for (double angle : AAngles)
        all = all.united(DoubleArrow(angle));
    return [=](QPainter& p, double) {
        p.setPen(QPen(QColor(0, 0, 0), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(AFill);
        p.drawPath(all);
    };
}

// A circular arrow round the centre.
void RotateCursor(QPainter& p, double)
{
    const QPointF c(CursorSize / 2.0, CursorSize / 2.0);
    const double r = 8;
    QPainterPath arc;
    arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 60);
    arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 60, 270);
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath body = stroker.createStroke(arc);
    const double a = 330 * M_PI / 180;
    const QPointF end(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
    QPainterPath head;
    head.moveTo(end + QPointF(-5, -3));
    head.lineTo(end + QPointF(5, -3));
    head.lineTo(end + QPointF(0, 5));
    head.closeSubpath();
    body = body.united(head);
    p.setPen(QPen(QColor(0, 0, 0), 1.2));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawEllipse(c, 1.5, 1.5);
}

bool DrawCursors(const QString& AFolder)
{
    if (!QDir().mkpath(AFolder))
        return false;
    const QString centre = QStringLiteral("%1,%1").arg(CursorSize / 2);
    const QColor white(255, 255, 255);
    return Save(AFolder, QStringLiteral("TransformMove"), CursorSize, Arrows({0, 90}, white), centre) &&
           Save(AFolder, QStringLiteral("TransformGroupMove"), CursorSize, Arrows({0, 90}, QColor(150, 190, 245)),
                centre) &&
           Save(AFolder, QStringLiteral("TransformRotate"), CursorSize, RotateCursor, centre) &&
           Save(AFolder, QStringLiteral("TransformCornerNWSE"), CursorSize, Arrows({45}, white), centre) &&
           Save(AFolder, QStringLiteral("TransformCornerNESW"), CursorSize, Arrows({-45}, white), centre) &&
           Save(AFolder, QStringLiteral("TransformSideNS"), CursorSize, Arrows({90}, white), centre) &&
           Save(AFolder, QStringLiteral("TransformSideEW"), CursorSize, Arrows({0}, white), centre);
}

// --- skin backgrounds -------------------------------------------------------------------------------------------

// The workspace behind the page: a quiet vertical gradient with a soft light in the middle and a few broad, faint
// arcs. It is stretched over the whole view, so it holds no detail that would show the stretching.
struct TSkinLook {
    const char* Name;
    QColor Top;
    QColor Bottom;
    QColor Glow;
    QColor Arc;
};

bool DrawSkinBackground(const QString& AFolder, const TSkinLook& ALook)
{
    constexpr int Width = 1600, Height = 1000;
    QImage img(Width, Height, QImage::Format_RGB32);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient vertical(0, 0, 0, Height);
        vertical.setColorAt(0, ALook.Top);
        vertical.setColorAt(1, ALook.Bottom);
        p.fillRect(img.rect(), vertical);
        QRadialGradient glow(Width * 0.5, Height * 0.42, Width * 0.6);
        glow.setColorAt(0, ALook.Glow);
        QColor clear = ALook.Glow;
        clear.setAlpha(0);
        glow.setColorAt(1, clear);
        p.fillRect(img.rect(), glow);
        for (int i = 0; i < 5; ++i) {
            QColor arc = ALook.Arc;
            arc.setAlpha(ALook.Arc.alpha() - i * 3);
            p.setPen(QPen(arc, 26 - i * 4.0));
            p.setBrush(Qt::NoBrush);
            const double r = Width * (0.55 + i * 0.18);
            p.drawEllipse(QPointF(Width * 1.05, Height * 1.25), r, r * 0.8);
        }
    }
    const QString folder = AFolder + QStringLiteral("/") + QString::fromLatin1(ALook.Name);
    const QString path = folder + QStringLiteral("/Background.jpg");
    if (!QDir().mkpath(folder) || !img.save(path, "JPG", 90)) {
        std::fprintf(stderr, "plimsor-themegen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool DrawSkins(const QString& AFolder)
{
    const TSkinLook looks[] = {
        {"Light", QColor(0xE4, 0xE6, 0xEA), QColor(0xCF, 0xD2, 0xD8), QColor(255, 255, 255, 110),
         QColor(255, 255, 255, 40)},
        {"Dark", QColor(0x2C, 0x2D, 0x31), QColor(0x1C, 0x1D, 0x20), QColor(90, 100, 120, 70), QColor(255, 255, 255, 14)},
    };
    for (const TSkinLook& look : looks)
        if (!DrawSkinBackground(AFolder, look))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: plimsor-themegen MARKER_FOLDER CURSOR_FOLDER [SKIN_FOLDER]\n");
        return 1;
    }
    if (!DrawMarker(QString::fromLocal8Bit(argv[1])) || !DrawCursors(QString::fromLocal8Bit(argv[2])))
        return 3;
    if (argc == 4 && !DrawSkins(QString::fromLocal8Bit(argv[3])))
        return 3;
    return 0;
}
