/*
 * Runs the "shape render" subcommand. Run checks for help and the subcommand word, ParseRender
 * turns the remaining arguments into TRenderOptions, and Render does the drawing. Render loads the
 * tag tree, picks the shape class from the root tag's name, fills it from the tags, then builds
 * and draws it into a bitmap of the requested size and encodes that as PNG. Parse errors return
 * cliUsage, unreadable or unsuitable input cliBadInput, and a failed write cliCannotWrite, each
 * through TCliIO::Fail.
 */
#include "TCliShapeCommand.h"

#include "TBitmap32.h"
#include "TCliIO.h"
#include "TGR32_MultiShape.h"
#include "TGR32_Shape.h"
#include "TZelImageCodec.h"
#include "TZelSon.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

// Upper bound for each side of the picture, so the bitmap never exceeds 8000 x 8000 = 64,000,000
// pixels.
constexpr int MaxSide = 8000;

// In and Out are the two positional paths; Size stays 256x256 unless --size gives another.
struct TRenderOptions {
    QString In;
    QString Out;
    QSize Size{256, 256};
};

// Walks the arguments once. --size consumes the next argument, any other word starting with "--"
// is refused, and everything else, including single-dash words such as "-x", becomes a positional
// path. Returns an empty string on success, otherwise the message to show; AOptions may be partly
// filled on failure.
QString ParseRender(const QStringList& AArgs, TRenderOptions& AOptions)
{
    QStringList positional;
    for (int i = 0; i < AArgs.size(); ++i) {
        const QString& a = AArgs[i];
        if (a == QLatin1String("--size")) {
            // Checked before ++i so that AArgs[++i] stays inside the list when --size is the last
            // argument.
            if (i + 1 >= AArgs.size())
                return QStringLiteral("--size needs a value");
            const QString value = AArgs[++i];
            const QSize parsed = TCliIO::ParseSize(value);
            const int w = parsed.width(), h = parsed.height();
            // Whatever ParseSize yields, only sides from 1 to 8000 pass: "300x200" is kept, while
            // "0x200" or "9000x10" is refused.
            if (w < 1 || h < 1 || w > MaxSide || h > MaxSide)
                return QStringLiteral("--size takes WIDTHxHEIGHT in pixels (1 to %1 each), not \"%2\"")
                    .arg(MaxSide)
                    .arg(value);
            AOptions.Size = QSize(w, h);
        } else if (a.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option \"%1\"").arg(a);
        } else {
            positional << a;
        }
    }
    // Options may stand before, between or after the paths, but exactly two positionals must
    // remain.
    if (positional.size() != 2)
        return QStringLiteral("shape render takes FILE.son and OUT.png");
    AOptions.In = positional[0];
    AOptions.Out = positional[1];
    // Only the suffix is checked, case-insensitively: "out.PNG" passes, but "out" or "out.jpg"
    // does not.
    if (QFileInfo(AOptions.Out).suffix().toLower() != QLatin1String("png"))
        return QStringLiteral("OUT must be a .png file, not \"%1\"").arg(AOptions.Out);
    return QString();
}

int Render(const TRenderOptions& AOptions)
{
    TZelSon son;
    QString error;
    if (!son.LoadFrom(AOptions.In, &error))
        return TCliIO::Fail(cliBadInput, QStringLiteral("cannot read \"%1\": %2").arg(AOptions.In, error));
    // A TGR32_MultiShape is held through a TGR32_Shape pointer, so the same LoadSonTags, Build and
    // Draw calls serve both root kinds.
    std::unique_ptr<TGR32_Shape> shape;
    const QString kind = son.Root()->Name();
    if (kind == QLatin1String("TGR32_Shape"))
        shape = std::make_unique<TGR32_Shape>();
    else if (kind == QLatin1String("TGR32_MultiShape"))
        shape = std::make_unique<TGR32_MultiShape>();
    else
        return TCliIO::Fail(cliBadInput,
                            QStringLiteral("\"%1\" is no shape file (its root is \"%2\")").arg(AOptions.In, kind));
    // Bad tag content is reported by a throw; the exception text is joined to the input path in
    // the message.
    try {
        shape->LoadSonTags(son.Root());
    } catch (const std::exception& e) {
        return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\": %2").arg(AOptions.In, QString::fromUtf8(e.what())));
    }
    const TFloatRect rect{0, 0, float(AOptions.Size.width()), float(AOptions.Size.height())};
    TBitmap32 picture(AOptions.Size.width(), AOptions.Size.height(), 0);
    // Build gets the same rectangle that Draw uses, so the shape is laid out at the picture's own
    // size.
    shape->Build(rect);
    shape->Draw(picture, rect);
    // Through the codec: written beside OUT and renamed, so a failed write never destroys the previous picture.
    if (!TZelImageCodec::Encode(picture.Image(), true, AOptions.Out, TZelJpegProps(), &error))
        return TCliIO::Fail(cliCannotWrite, error);
    return cliDone;
}

} // namespace

// Goes to stdout for -h or --help and to stderr when no arguments are given; its "8000" matches
// MaxSide.
QString TCliShapeCommand::Usage()
{
    return QStringLiteral(
        "Usage: plimsor-cli shape render FILE.son OUT.png [--size WxH]\n"
        "\n"
        "Draws a shape file (root \"TGR32_Shape\" or \"TGR32_MultiShape\") with its builder, fill and contour\n"
        "into a transparent PNG picture.\n"
        "\n"
        "Options:\n"
        "  --size WxH   picture size in pixels (default 256x256, at most 8000 each)\n"
        "  -h, --help   show this help\n");
}

int TCliShapeCommand::Run(const QStringList& AArgs)
{
    if (AArgs.isEmpty()) {
        TCliIO::Err(Usage());
        return cliUsage;
    }
    // Help is checked before the subcommand word, so "shape foo --help" still prints usage and
    // returns cliDone.
    if (AArgs.contains(QLatin1String("--help")) || AArgs.contains(QLatin1String("-h"))) {
        TCliIO::Out(Usage());
        return cliDone;
    }
    if (AArgs.first() != QLatin1String("render"))
        return TCliIO::Fail(
            cliUsage,
            QStringLiteral("unknown shape command \"%1\" (see 'plimsor-cli shape --help')").arg(AArgs.first()));
    TRenderOptions options;
    // mid(1) drops the word "render"; every parse error gets the pointer to the help text
    // appended.
    if (const QString error = ParseRender(AArgs.mid(1), options); !error.isEmpty())
        return TCliIO::Fail(cliUsage, error + QStringLiteral(" (see 'plimsor-cli shape --help')"));
    return Render(options);
}
