// Draws the program's icons for the desktop:
//   plimsor-icongen FOLDER
// FOLDER receives a hicolor icon tree: "hicolor/NxN/apps/plimsor.png" (the program) and
// "hicolor/NxN/mimetypes/application-x-plimsor-project.png" / "application-x-plimsor-template.png" (its files), at
// the sizes desktops ask for. Everything is drawn here, so the look can be changed and regenerated.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const int Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The four photo tiles of the program's mark, in a unit square: a tall one on the left, two on the right and a
// wide one below.
const QRectF Tiles[] = {
    {0.00, 0.00, 0.46, 0.62}, {0.54, 0.00, 0.46, 0.28}, {0.54, 0.34, 0.46, 0.28}, {0.00, 0.70, 1.00, 0.30}};
const QColor TileColors[] = {QColor(235, 120, 60), QColor(60, 160, 210), QColor(120, 190, 90), QColor(250, 200, 70)};

// The mark drawn into ABox: coloured tiles (or dashed empty slots for a template) with a little gap.
void Mark(QPainter& p, const QRectF& ABox, bool ASlots)
{
    const double unit = ABox.width();
    const double radius = std::max(0.5, unit * 0.04);
    for (int i = 0; i < 4; ++i) {
        const QRectF& t = Tiles[i];
        const QRectF r(ABox.left() + t.left() * unit, ABox.top() + t.top() * ABox.height(), t.width() * unit,
                       t.height() * ABox.height());
        if (ASlots) {
            QPen pen(QColor(90, 110, 140), std::max(1.0, unit / 24));
            if (unit >= 24)
                pen.setStyle(Qt::DashLine);
            p.setPen(pen);
            p.setBrush(QColor(225, 232, 242));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(TileColors[i]);
        }
        p.drawRoundedRect(r, radius, radius);
    }
}

void Program(QPainter& p, double s)
{
    // A rounded dark board holding the collage.
    const QRectF board(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 52, 72));
    p.drawRoundedRect(board, s * 0.18, s * 0.18);
    Mark(p, board.adjusted(s * 0.14, s * 0.14, -s * 0.14, -s * 0.14), false);
}

// A sheet with a folded corner and the mark on it.
void Document(QPainter& p, double s, bool ATemplate)
{
    const double l = s * 0.14, t = s * 0.04, r = s * 0.86, b = s * 0.96, fold = s * 0.22;
    QPainterPath sheet;
    sheet.moveTo(l, t);
    sheet.lineTo(r - fold, t);
    sheet.lineTo(r, t + fold);
    sheet.lineTo(r, b);
    sheet.lineTo(l, b);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(110, 120, 135), std::max(1.0, s / 32)));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(r - fold, t);
    corner.lineTo(r - fold, t + fold);
    corner.lineTo(r, t + fold);
    corner.closeSubpath();
    p.setBrush(QColor(215, 220, 228));
    p.drawPath(corner);
    const double margin = s * 0.08;
    Mark(p, QRectF(l + margin, t + fold + margin * 0.5, r - l - 2 * margin, b - t - fold - margin * 1.5), ATemplate);
}

bool Save(const QString& AFolder, const QString& AKind, const QString& AName,
          const std::function<void(QPainter&, double)>& APaint)
{
    for (int size : Sizes) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/%3").arg(AFolder).arg(size).arg(AKind);
        if (!QDir().mkpath(folder))
            return false;
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            APaint(p, size);
        }
        const QString path = folder + u'/' + AName + QStringLiteral(".png");
        if (!img.save(path)) {
            std::fprintf(stderr, "plimsor-icongen: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: plimsor-icongen FOLDER\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool ok = Save(folder, QStringLiteral("apps"), QStringLiteral("plimsor"), Program) &&
                    Save(folder, QStringLiteral("mimetypes"), QStringLiteral("application-x-plimsor-project"),
                         [](QPainter& p, double s) { Document(p, s, false); }) &&
                    Save(folder, QStringLiteral("mimetypes"), QStringLiteral("application-x-plimsor-template"),
                         [](QPainter& p, double s) { Document(p, s, true); });
    return ok ? 0 : 2;
}
