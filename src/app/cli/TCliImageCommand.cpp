/*
 * Implements "image convert" for the command line: Run checks for help and the sub-command,
 * ParseConvert fills a TConvertOptions from the remaining arguments, and Convert decodes,
 * optionally resamples and encodes. With --fit, Convert first reads only the input's size to work
 * out the target, then asks the decoder for that target so it can decode at a reduced size. Every
 * failure comes back as a TCliExit code through TCliIO::Fail: usage errors as cliUsage, decoding
 * as cliBadInput, and memory or encoding as cliCannotWrite.
 */
#include "TCliImageCommand.h"

#include "GR32_Resamplers.h"
#include "GR32_Zel.h"
#include "TBitmap32.h"
#include "TCliIO.h"
#include "TCliOptions.h"
#include "TZelImageCodec.h"

#include <QRegularExpression>

namespace {

// The options of "image convert".
struct TConvertOptions {
    QString In;
    QString Out;
    QSize Size; // invalid: keep the decoded size
    bool Fit = false;
    // The default quality is whatever a default TZelJpegProps holds, so the command and the engine
    // share it.
    int Quality = TZelJpegProps().Compress;
};

// AImage stretched to ASize through the engine's kernel resampler with the cubic kernel.
QImage Resample(const QImage& AImage, QSize ASize)
{
    // Draw scales the whole source rectangle onto the whole target rectangle through the resampler
    // attached to the source, so the resampler must be set before Draw.
    TBitmap32 source;
    source.SetImage(AImage);
    std::unique_ptr<TCustomResampler> resampler = TCustomResampler::CreateByName(QStringLiteral("TKernelResampler"));
    static_cast<TKernelResampler*>(resampler.get())
        ->SetKernel(TCustomKernel::CreateByName(QStringLiteral("TCubicKernel")));
    source.SetResampler(std::move(resampler));
    TBitmap32 target(ASize.width(), ASize.height());
    target.Draw(target.BoundsRect(), source.BoundsRect(), source);
    return target.Image();
}

// Parses the arguments after "convert"; an error text, or empty.
QString ParseConvert(const QStringList& AArgs, TConvertOptions& AOptions)
{
    // ParseSize yields (0, 0) for text that is not WIDTHxHEIGHT, so the "< 1" tests also catch
    // malformed input; CheckSize adds the codec's side and total-pixel limits.
    const auto size = [&AOptions](const QString& AValue) {
        const QSize parsed = TCliIO::ParseSize(AValue);
        const int w = parsed.width(), h = parsed.height();
        if (w < 1 || h < 1 || !TZelImageCodec::CheckSize(w, h))
            return QStringLiteral("--size takes WIDTHxHEIGHT in pixels (1 to %1 each, at most %2 megapixels), "
                                  "not \"%3\"")
                .arg(TZelImageCodec::MaxSide)
                .arg(TZelImageCodec::MaxPixels / 1'000'000)
                .arg(AValue);
        AOptions.Size = QSize(w, h);
        return QString();
    };
    const auto quality = [&AOptions](const QString& AValue) {
        bool ok = false;
        // Quality is overwritten before it is checked, but a refused value returns an error and
        // the options are then not used.
        AOptions.Quality = AValue.toInt(&ok);
        if (!ok || AOptions.Quality < 1 || AOptions.Quality > 100)
            return QStringLiteral("--quality takes a number from 1 to 100, not \"%1\"").arg(AValue);
        return QString();
    };
    TCliOptions reader;
    // A lone "--" becomes a positional argument and so counts toward the exact two that are
    // required.
    reader.DashesArePositional = true;
    QStringList positional;
    const QString error = reader.Read(AArgs,
                                      {TCliOption::Flag(QStringLiteral("--fit"), AOptions.Fit),
                                       {QStringLiteral("--size"), true, size},
                                       {QStringLiteral("--quality"), true, quality}},
                                      positional);
    if (!error.isEmpty())
        return error;
    if (positional.size() != 2)
        return QStringLiteral("image convert takes IN and OUT");
    // Size stays an invalid QSize unless --size was accepted, which is how a missing --size is
    // detected here.
    if (AOptions.Fit && !AOptions.Size.isValid())
        return QStringLiteral("--fit needs --size");
    AOptions.In = positional[0];
    AOptions.Out = positional[1];
    // The output format is checked while parsing, so an unsupported extension is a usage error
    // before any decoding.
    if (!TZelImageCodec::CanEncode(AOptions.Out))
        return QStringLiteral("no image format is written for \"%1\"").arg(AOptions.Out);
    return QString();
}

int Convert(const TConvertOptions& AOptions)
{
    // The size to write, and the size to decode at: a JPEG or JPEG 2000 is decoded at the smallest reduction that
    // still covers it.
    QSize target = AOptions.Size;
    // For --fit, only the input's dimensions are read here; the box from --size is passed together
    // with the full size to FitSize.
    if (AOptions.Fit) {
        QString error;
        const QSize full = TZelImageCodec::ReadSize(AOptions.In, &error);
        if (full.isEmpty())
            return TCliIO::Fail(cliBadInput, error);
        int w = 0, h = 0;
        FitSize(w, h, AOptions.Size.width(), AOptions.Size.height(), full.width(), full.height(), 0);
        // A side that comes back 0, as from a very thin image, is raised to 1 so the target stays
        // a valid size.
        target = QSize(std::max(1, w), std::max(1, h));
    }
    TZelImageDecoded decoded;
    // Without --size the target is invalid here, and the decoder is asked for no particular size.
    if (!TZelImageCodec::Decode(AOptions.In, target, decoded))
        return TCliIO::Fail(cliBadInput, decoded.Error);
    if (!decoded.Warning.isEmpty())
        TCliIO::Err(QStringLiteral("plimsor-cli: warning: \"%1\": %2\n").arg(AOptions.In, decoded.Warning));
    // With no --size the decoded size becomes the target, so the comparison below matches and
    // nothing is resampled.
    if (!target.isValid())
        target = decoded.Image.size();
    // Resampling is skipped when the decoder already delivered exactly the target size.
    const QImage image = decoded.Image.size() == target ? decoded.Image : Resample(decoded.Image, target);
    if (image.isNull())
        return TCliIO::Fail(
            cliCannotWrite,
            QStringLiteral("not enough memory for %1 x %2 pixels").arg(target.width()).arg(target.height()));
    TZelJpegProps props;
    props.Compress = AOptions.Quality;
    QString error;
    // HasAlpha from the decoder tells the encoder whether there is an alpha channel to keep.
    if (!TZelImageCodec::Encode(image, decoded.HasAlpha, AOptions.Out, props, &error))
        return TCliIO::Fail(cliCannotWrite, error);
    // The result line goes to stdout, while warnings and errors went to stderr.
    TCliIO::Out(QStringLiteral("%1: %2 x %3\n").arg(AOptions.Out).arg(image.width()).arg(image.height()));
    return cliDone;
}

} // namespace

QString TCliImageCommand::Usage()
{
    return QStringLiteral(
        "Usage: plimsor-cli image convert IN OUT [--size WxH] [--fit] [--quality Q]\n"
        "\n"
        "Decodes the image IN (any format the program reads: JPEG, PNG, BMP, GIF, TIFF, TGA, WebP, JPEG 2000,\n"
        "HEIF/AVIF …; EXIF orientation applied) and writes it to OUT in the format its extension names:\n"
        ".jpg .jpeg .jpe .jfif .mask .frame .texture (JPEG), .png, .bmp, .tga, .tif .tiff, .gif, .webp.\n"
        "Alpha is kept where OUT's format has it.\n"
        "\n"
        "  --size WxH      resample to exactly W x H pixels (a cubic kernel); a JPEG is decoded at the\n"
        "                  smallest DCT reduction that still covers the size\n"
        "  --fit           with --size: keep the proportions, fitting inside W x H\n"
        "  --quality Q     JPEG or WebP quality, 1 to 100 (default 80)\n"
        "\n"
        "Prints \"OUT: W x H\" when done. Exit codes: 0 done, 1 wrong usage, 2 IN unreadable or not an image,\n"
        "3 OUT could not be written.\n");
}

int TCliImageCommand::Run(const QStringList& AArgs)
{
    // No arguments prints the usage on stderr as a usage error; an explicit help request prints it
    // on stdout as success.
    if (AArgs.isEmpty()) {
        TCliIO::Err(Usage());
        return cliUsage;
    }
    // Help is looked for anywhere in the arguments before the sub-command is checked, so "image
    // convert a b --help" still shows the usage.
    if (TCliOptions::WantsHelp(AArgs)) {
        TCliIO::Out(Usage());
        return cliDone;
    }
    if (AArgs.first() != QLatin1String("convert"))
        return TCliIO::Fail(
            cliUsage,
            QStringLiteral("unknown image command \"%1\" (see 'plimsor-cli image --help')").arg(AArgs.first()));
    TConvertOptions options;
    // The arguments after "convert" are handed on; every parse error gets the same hint appended.
    const QString error = ParseConvert(AArgs.mid(1), options);
    if (!error.isEmpty())
        return TCliIO::Fail(cliUsage, error + QStringLiteral(" (see 'plimsor-cli image --help')"));
    return Convert(options);
}
