/*
 * Runs "text render". Run filters help and the subcommand word, ParseRender fills TRenderOptions,
 * and Render loads either one TGR32_Text or a style collection. Render draws each selected style
 * into its own cell with RenderStyle and stacks the cells top to bottom into one sheet, which is
 * encoded as PNG. The data fonts are registered before anything is loaded. MaxSide caps the cell
 * sides and also the height of the whole sheet.
 */
#include "TCliTextCommand.h"

#include "TBitmap32.h"
#include "TCliIO.h"
#include "TGR32_Text.h"
#include "TGR32_TextCollection.h"
#include "TGR32_TextFonts.h"
#include "TZelImageCodec.h"
#include "TZelSon.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace {

// Limit for the cell width and height, and for the total height of the stacked sheet.
constexpr int MaxSide = 8000;

// Index -1 means every style of a collection. Text is the sample drawn with each style, and Size
// is one cell, not the whole sheet.
struct TRenderOptions {
    QString In;
    QString Out;
    QString Text = QStringLiteral("Праздник Fête");
    QSize Size{320, 120};
    int Index = -1;
};

// Uses the same single pass as the shape command, with two more valued options. A repeated option
// overwrites its earlier value.
QString ParseRender(const QStringList& AArgs, TRenderOptions& AOptions)
{
    QStringList positional;
    for (int i = 0; i < AArgs.size(); ++i) {
        const QString& a = AArgs[i];
        if (a == QLatin1String("--size") || a == QLatin1String("--text") || a == QLatin1String("--index")) {
            if (i + 1 >= AArgs.size())
                return QStringLiteral("%1 needs a value").arg(a);
            const QString value = AArgs[++i];
            if (a == QLatin1String("--text")) {
                // The two characters backslash and n become a newline, so "A\nB" draws two lines.
                // The length limit is checked after the replacement, so each \n counts as one
                // character.
                AOptions.Text = QString(value).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
                if (AOptions.Text.size() > TGR32_Text::MaxTextLength)
                    return QStringLiteral("--text takes at most %1 characters").arg(TGR32_Text::MaxTextLength);
            } else if (a == QLatin1String("--index")) {
                bool ok = false;
                // toInt fails on non-numbers and on overflow. "-1" parses but is refused by the
                // sign check, so Index is -1 only when --index is left out.
                AOptions.Index = value.toInt(&ok);
                if (!ok || AOptions.Index < 0)
                    return QStringLiteral("--index takes a style number from 0, not \"%1\"").arg(value);
            } else {
                const QSize parsed = TCliIO::ParseSize(value);
                const int w = parsed.width(), h = parsed.height();
                if (w < 1 || h < 1 || w > MaxSide || h > MaxSide)
                    return QStringLiteral("--size takes WIDTHxHEIGHT in pixels (1 to %1 each), not \"%2\"")
                        .arg(MaxSide)
                        .arg(value);
                AOptions.Size = QSize(w, h);
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option \"%1\"").arg(a);
        } else {
            positional << a;
        }
    }
    // Options may surround the paths, but exactly two positionals must remain.
    if (positional.size() != 2)
        return QStringLiteral("text render takes STYLE.son and OUT.png");
    AOptions.In = positional[0];
    AOptions.Out = positional[1];
    // Only the suffix is compared, case-insensitively: "sheet.Png" passes, but "sheet.jpg" does
    // not.
    if (QFileInfo(AOptions.Out).suffix().toLower() != QLatin1String("png"))
        return QStringLiteral("OUT must be a .png file, not \"%1\"").arg(AOptions.Out);
    return QString();
}

// One style drawn as a text layer draws it: fitted into the cell keeping proportions, shadow included.
QImage RenderStyle(const TGR32_Text& AStyle, const TRenderOptions& AOptions)
{
    // AStyle is const, so a local object takes its settings through Assign. It then gets the
    // sample text, a unit font scale and adaptive sizing.
    TGR32_Text text;
    text.Assign(&AStyle);
    text.SetText(AOptions.Text);
    text.SetFontScale({1, 1});
    text.EnableAdaptiveFont = true;
    // Room for the contour and the shadow around the fitted text.
    const float w = AOptions.Size.width() * 0.86f, h = AOptions.Size.height() * 0.72f;
    // For the default 320x120 cell, the target box is 275.2 x 86.4; the font height starts at
    // 86.4, and AdaptiveRect is given that box.
    text.SetFontHeight(h);
    text.AdaptiveRect({0, 0, w, h}, true);
    TBitmap32 image;
    text.DrawImage(image, true);
    QImage cell(AOptions.Size, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The scaled size keeps the aspect ratio and fits inside the cell. It is used only when the
    // rendered image is larger than the cell on some axis, so small results are never enlarged.
    // Example: a 400x100 image in a 320x120 cell is drawn at 320x80.
    const QSizeF size = QSizeF(image.Width(), image.Height()).scaled(QSizeF(AOptions.Size), Qt::KeepAspectRatio);
    const QSizeF drawn = image.Width() > AOptions.Size.width() || image.Height() > AOptions.Size.height()
                             ? size
                             : QSizeF(image.Width(), image.Height());
    // Centred by half the leftover space on each axis; in the 320x80 example the top edge sits at
    // y = 20.
    painter.drawImage(
        QRectF(QPointF((AOptions.Size.width() - drawn.width()) / 2, (AOptions.Size.height() - drawn.height()) / 2),
               drawn),
        image.Image());
    return cell;
}

int Render(const TRenderOptions& AOptions)
{
    // Fonts are registered before any style is loaded or drawn.
    TGR32_TextFonts::RegisterDataFonts();
    TZelSon son;
    QString error;
    if (!son.LoadFrom(AOptions.In, &error))
        return TCliIO::Fail(cliBadInput, QStringLiteral("cannot read \"%1\": %2").arg(AOptions.In, error));
    const QString kind = son.Root()->Name();
    TGR32_TextCollection collection;
    // The pointers refer to either single or collection. Both live until Render returns, so the
    // pointers stay valid while the sheet is painted.
    std::vector<const TGR32_Text*> styles;
    TGR32_Text single;
    try {
        if (kind == QLatin1String("TGR32_Text")) {
            single.LoadSonTags(son.Root());
            styles.push_back(&single);
        } else if (kind == TGR32_TextCollection::SonRootName) {
            collection.LoadSonTags(son.Root());
            // With Index -1 every item is taken; an index past the end matches nothing. --index
            // has no effect on a single TGR32_Text file.
            for (int i = 0; i < collection.GetCount(); ++i)
                if (AOptions.Index < 0 || AOptions.Index == i)
                    styles.push_back(collection.Item(i));
        } else {
            return TCliIO::Fail(
                cliBadInput,
                QStringLiteral("\"%1\" is no text style file (its root is \"%2\")").arg(AOptions.In, kind));
        }
    } catch (const std::exception& e) {
        return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\": %2").arg(AOptions.In, QString::fromUtf8(e.what())));
    }
    // An empty list comes from an index beyond the collection or from a collection without items;
    // in the latter case the message names style -1.
    if (styles.empty())
        return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\" has no style %2").arg(AOptions.In).arg(AOptions.Index));
    // The limit holds for the whole sheet of styles stacked one under the other, not for each style's cell.
    if (qint64(AOptions.Size.height()) * qint64(styles.size()) > MaxSide)
        return TCliIO::Fail(cliUsage, QStringLiteral("%1 styles of %2 x %3 pixels make a sheet taller than %4 pixels; "
                                                     "use a smaller --size or --index N")
                                          .arg(styles.size())
                                          .arg(AOptions.Size.width())
                                          .arg(AOptions.Size.height())
                                          .arg(MaxSide));
    // Example: 120-pixel cells allow 66 styles (7920 pixels), while a 67th would make 8040 and is
    // refused above, before this allocation.
    QImage sheet(AOptions.Size.width(), AOptions.Size.height() * int(styles.size()), QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    {
        // The painter is scoped so that it ends before the sheet is handed to the encoder.
        QPainter painter(&sheet);
        for (size_t i = 0; i < styles.size(); ++i)
            painter.drawImage(0, int(i) * AOptions.Size.height(), RenderStyle(*styles[i], AOptions));
    }
    // Through the codec: written beside OUT and renamed, so a failed write never destroys the previous picture.
    if (!TZelImageCodec::Encode(sheet, true, AOptions.Out, TZelJpegProps(), &error))
        return TCliIO::Fail(cliCannotWrite, error);
    return cliDone;
}

} // namespace

// Printed on stdout for -h or --help and on stderr with no arguments; its 8000 matches MaxSide.
QString TCliTextCommand::Usage()
{
    return QStringLiteral(
        "Usage: plimsor-cli text render STYLE.son OUT.png [--text T] [--size WxH] [--index N]\n"
        "\n"
        "Draws a text style (root \"TGR32_Text\", or a style collection \"TGR32_TextCollection\") with a sample\n"
        "text, fill, contour and shadow into a transparent PNG picture. The fonts of Data/Fonts beside the\n"
        "program are used.\n"
        "\n"
        "Options:\n"
        "  --text T     the sample text (\\n starts a new line; default \"Праздник Fête\")\n"
        "  --size WxH   size of one style's picture in pixels (default 320x120; the whole sheet at most 8000\n"
        "               each)\n"
        "  --index N    only style N (from 0) of a collection; without it every style, one under the other\n"
        "  -h, --help   show this help\n");
}

// Dispatches like the shape command: no arguments prints usage to stderr, -h or --help anywhere
// prints it to stdout with cliDone, and only "render" is accepted.
int TCliTextCommand::Run(const QStringList& AArgs)
{
    if (AArgs.isEmpty()) {
        TCliIO::Err(Usage());
        return cliUsage;
    }
    if (AArgs.contains(QLatin1String("--help")) || AArgs.contains(QLatin1String("-h"))) {
        TCliIO::Out(Usage());
        return cliDone;
    }
    if (AArgs.first() != QLatin1String("render"))
        return TCliIO::Fail(
            cliUsage, QStringLiteral("unknown text command \"%1\" (see 'plimsor-cli text --help')").arg(AArgs.first()));
    TRenderOptions options;
    // mid(1) drops "render"; each parse error gets the pointer to the help text appended.
    if (const QString error = ParseRender(AArgs.mid(1), options); !error.isEmpty())
        return TCliIO::Fail(cliUsage, error + QStringLiteral(" (see 'plimsor-cli text --help')"));
    return Render(options);
}
