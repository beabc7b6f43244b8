#include "TCliFilterCommand.h"

#include "EGR32_ZelException.h"
#include "TBitmap32.h"
#include "TCliIO.h"
#include "TCliOptions.h"
#include "TGR32_CoreFilter.h"
#include "TGR32_DisturbanceFilter.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_GausianBlurFilter.h"
#include "TGausianBlur.h"
#include "TZelImageCodec.h"
#include "TZelSon.h"
#include "TZelSonTag.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

struct TFilterOptions {
    QString In;
    QString Out;
    QStringList Filters; // CLASS[:Prop=Value,…] in order
    QString Preset;
    bool ForOutput = false;
    bool Seeded = false;
    quint64 Seed = 0;
    int Quality = TZelJpegProps().Compress;
};

// The own tags a filter class writes (its property names).
QStringList PropertyNames(const QString& AClassName)
{
    TGR32_FilterCollection list;
    TGR32_CoreFilter::CreateByName(AClassName, &list);
    TZelSon son;
    list.SaveSonTags(son.Root());
    QStringList names;
    if (TZelSonTag* filter = son.Root()->FirstTag())
        for (TZelSonTag* tag = filter->FirstTag(); tag; tag = tag->Next())
            names << tag->Name();
    return names;
}

// "CLASS[:Prop=Value,…]" as a child of AParent, the way a list file holds it; an error text, or empty.
QString AddFilterTag(const QString& AFilter, TZelSonTag* AParent)
{
    const qsizetype colon = AFilter.indexOf(u':');
    const QString name = AFilter.left(colon < 0 ? AFilter.size() : colon).trimmed();
    const QString className = name.startsWith(QLatin1String("TGR32_")) ? name : QStringLiteral("TGR32_") + name;
    if (!TGR32_CoreFilter::IsFilterClass(className))
        return QStringLiteral("unknown filter \"%1\" (see 'filter --help' for the classes)").arg(name);
    const QStringList known = PropertyNames(className);
    TZelSonTag* filter = AParent->CreateTag(className);
    if (colon < 0)
        return QString();
    // Items are split at the commas that start another "Name=": a comma inside a value is a decimal separator.
    static const QRegularExpression itemBreak(QStringLiteral(",(?=\\s*[A-Za-z]\\w*\\s*=)"));
    for (const QString& item : AFilter.mid(colon + 1).split(itemBreak, Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        const QString prop = item.left(eq).trimmed();
        if (eq < 0 || !known.contains(prop))
            return QStringLiteral("%1 has no property \"%2\" (it has: %3)").arg(className, prop, known.join(u' '));
        filter->AddString(prop, item.mid(eq + 1).trimmed());
    }
    return QString();
}

QString Parse(const QStringList& AArgs, TFilterOptions& AOptions)
{
    const auto refused = [](const char* AName, const QString& AValue) {
        return QStringLiteral("%1 does not take \"%2\"").arg(QLatin1String(AName), AValue);
    };
    const auto filter = [&AOptions](const QString& AValue) {
        AOptions.Filters << AValue;
        return QString();
    };
    const auto seed = [&AOptions, &refused](const QString& AValue) {
        bool ok = false;
        AOptions.Seed = AValue.toULongLong(&ok);
        AOptions.Seeded = true;
        return ok ? QString() : refused("--seed", AValue);
    };
    const auto quality = [&AOptions, &refused](const QString& AValue) {
        bool ok = false;
        AOptions.Quality = AValue.toInt(&ok);
        ok = ok && AOptions.Quality >= 1 && AOptions.Quality <= 100;
        return ok ? QString() : refused("--quality", AValue);
    };
    TCliOptions reader;
    reader.DashesArePositional = true;
    QStringList positional;
    if (const QString error = reader.Read(AArgs,
                                          {TCliOption::Flag(QStringLiteral("--output"), AOptions.ForOutput),
                                           {QStringLiteral("--filter"), true, filter},
                                           TCliOption::Text(QStringLiteral("--preset"), AOptions.Preset),
                                           {QStringLiteral("--seed"), true, seed},
                                           {QStringLiteral("--quality"), true, quality}},
                                          positional);
        !error.isEmpty())
        return error;
    if (positional.size() != 2)
        return QStringLiteral("filter takes IN and OUT");
    if (AOptions.Filters.isEmpty() && AOptions.Preset.isEmpty())
        return QStringLiteral("name at least one --filter or a --preset");
    AOptions.In = positional[0];
    AOptions.Out = positional[1];
    if (!TZelImageCodec::CanEncode(AOptions.Out))
        return QStringLiteral("no image format is written for \"%1\"").arg(AOptions.Out);
    return QString();
}

// The filters AFirst to ALast - 1 of AList (the enabled ones) over the rows AFrom to ATo - 1 of a window of rows
// (row y at ABits + AStride × (y mod AWindowRows)), in pieces that never run past the window's last row.
void PaintRows(const TGR32_FilterCollection& AList, int AFirst, int ALast, uchar* ABits, qsizetype AStride, int AWidth,
               int AWindowRows, int AFrom, int ATo)
{
    if (AFirst >= ALast)
        return;
    while (AFrom < ATo) {
        const int end = std::min(ATo, (AFrom / AWindowRows + 1) * AWindowRows);
        TBitmap32 band;
        band.SetImage(QImage(ABits + AStride * (AFrom % AWindowRows), AWidth, end - AFrom, AStride,
                             QImage::Format_ARGB32));
        for (int i = AFirst; i < ALast; ++i)
            if (AList.Filter(i)->Enable())
                AList.Filter(i)->DoPaint(band);
        AFrom = end;
    }
}

struct TRunResult {
    TCliExit Code = cliDone;
    QString Error;
    int Width = 0;
    int Height = 0;
    qint64 Ms = 0;
};

// A list of pixel-by-pixel filters around one blur, written as JPEG or PNG, runs through windows of rows: the
// picture is decoded on a second thread into a window; the filters before the blur and the blur's first pass take
// the rows as they come; the blur's second pass gives result rows into a second window, where the filters after
// the blur finish them and the writer takes them. Neither the decoded nor the blurred picture is ever held whole,
// and decoding, filtering and encoding overlap. False when the list or the files do not suit (nothing done then).
bool BlurThroughWindows(const TFilterOptions& AOptions, const TGR32_FilterCollection& AList,
                        const TZelJpegProps& AProps, TRunResult& AResult)
{
    if (!TZelImageCodec::CanEncodeWindow(AOptions.Out))
        return false;
    int blurAt = -1;
    for (int i = 0; i < AList.Count(); ++i) {
        const TGR32_CoreFilter* filter = AList.Filter(i);
        if (!filter->Enable() || filter->RowLocal())
            continue;
        if (blurAt >= 0 || !dynamic_cast<const TGR32_GausianBlurFilter*>(filter))
            return false;
        blurAt = i;
    }
    if (blurAt < 0)
        return false;
    // The window must hold what the blur's radius asks for, and the radius follows the picture's size.
    const QSize size = TZelImageCodec::ReadSize(AOptions.In);
    const float radiusSetting = static_cast<const TGR32_GausianBlurFilter*>(AList.Filter(blurAt))->Radius();
    const int radius = TGR32_GausianBlurFilter::BlurRadius(radiusSetting, size.width(), size.height());
    if (size.isEmpty() || radius <= 1)
        return false;

    // Result rows are made in bands of this many at least, so that the filters' and the blur's threads pay off.
    constexpr int band = 64;
    TZelRowFeed feed;
    feed.SetWindow(2 * radius + 2 + 2 * band);
    TZelImageDecoded decoded;
    std::thread decoder([&] { TZelImageCodec::Decode(AOptions.In, QSize(), decoded, feed); });
    const auto finish = [&] {
        // A writer that stopped midway lets a decoder that waits for window rows go.
        feed.Cancel();
        decoder.join();
        if (!decoded.Error.isEmpty() || decoded.Image.isNull()) {
            AResult.Code = cliBadInput;
            AResult.Error = decoded.Error;
        }
        return true;
    };
    QImage window;
    bool hasAlpha = false;
    if (!feed.WaitBegin(window, hasAlpha))
        return finish();
    const int w = window.width(), h = feed.Height();
    if (w != size.width() || h != size.height()) {
        feed.Cancel();
        decoder.join();
        AResult.Code = cliBadInput;
        AResult.Error = QStringLiteral("\"%1\" changed while it was read").arg(AOptions.In);
        return true;
    }
    // The window's pixels are shared with the decoder, which writes only rows the blur has let go.
    uchar* const inBits = const_cast<uchar*>(window.constBits());
    const qsizetype inStride = window.bytesPerLine();
    const int inRows = window.height();
    // The band the writer takes, the band made meanwhile, and room for the writer's own steps.
    constexpr int resultRows = 3 * band;
    QImage results(w, resultRows, QImage::Format_ARGB32);
    if (results.isNull()) {
        feed.Cancel();
        decoder.join();
        AResult.Code = cliCannotWrite;
        AResult.Error = QStringLiteral("not enough memory for %1 x %2 pixels").arg(w).arg(resultRows);
        return true;
    }
    uchar* const outBits = results.bits(); // taken before the writer shares the image
    const qsizetype outStride = results.bytesPerLine();
    const TGausianBlur blur(radius);
    TGausianBlurRows rows(blur, w, h);
    const auto inRow = [&](int AY) { return reinterpret_cast<uint32_t*>(inBits + inStride * (AY % inRows)); };
    const auto outRow = [&](int AY) { return reinterpret_cast<uint32_t*>(outBits + outStride * (AY % resultRows)); };
    int given = 0; // rows through the filters before the blur and its first pass
    QElapsedTimer timer;
    // Result rows up to ATarget at least (fewer when the window cannot yet hold the rows they need): how many are
    // done, or -1 when the decode failed. One call at a time.
    auto produce = [&](int ATarget) {
        timer.start();
        feed.Release(rows.FirstNeeded());
        const int need = rows.InputFor(ATarget);
        if (need > given) {
            const int got = feed.WaitRows(need);
            if (got < 0)
                return -1;
            if (got < need)
                ATarget = std::min(ATarget, got - radius);
            if (ATarget <= rows.Done())
                return -1;
            PaintRows(AList, 0, blurAt, inBits, inStride, w, inRows, given, got);
            rows.Horizontal(given, got, inRow);
            given = got;
        }
        const int from = rows.Done();
        rows.Vertical(ATarget, inRow, outRow);
        PaintRows(AList, blurAt + 1, AList.Count(), outBits, outStride, w, resultRows, from, ATarget);
        AResult.Ms += timer.elapsed();
        return ATarget;
    };
    // The next band is made on another thread while the writer takes the band before it: the result window holds
    // both, and the band the writer may still be reading is never written.
    std::future<int> ahead;
    auto resultsUpTo = [&](int AAtLeast) {
        // The writer asks for row AAtLeast - 1 once it has taken every row above it.
        int done = ahead.valid() ? ahead.get() : rows.Done();
        while (done >= 0 && done < std::min(h, AAtLeast))
            done = produce(std::min({h, std::max(AAtLeast, done + band), AAtLeast - 1 + band}));
        if (done < 0)
            return -1;
        if (done < h && done + band <= AAtLeast - 1 + resultRows)
            ahead = std::async(std::launch::async, produce, std::min(h, done + band));
        return done;
    };
    const bool encoded =
        TZelImageCodec::EncodeWindow(results, h, hasAlpha, AOptions.Out, AProps, &AResult.Error, resultsUpTo);
    if (ahead.valid()) {
        feed.Cancel();
        ahead.wait();
    }
    finish();
    if (AResult.Code == cliDone && !encoded)
        AResult.Code = cliCannotWrite;
    AResult.Width = w;
    AResult.Height = h;
    return true;
}

} // namespace

QString TCliFilterCommand::Usage()
{
    QString classes;
    for (const QString& name : TGR32_CoreFilter::FilterClasses()) {
        const QStringList props = PropertyNames(name).mid(2); // after Caption and Enable
        classes += QStringLiteral("  %1%2\n")
                       .arg(name.mid(6), props.isEmpty() ? QString() : QStringLiteral(": ") + props.join(u' '));
    }
    return QStringLiteral(
               "Usage: plimsor-cli filter IN OUT --filter CLASS[:Prop=Value,...] ... [OPTIONS]\n"
               "\n"
               "Runs a filter list over the image IN and writes OUT (format by extension, as 'image convert').\n"
               "Filters run in the order given: first the filters of --preset, then each --filter. CLASS is a\n"
               "filter class with or without its \"TGR32_\" prefix; values are read as in list files (decimal\n"
               "integers, \".\" or \",\" in floats, colours as $AARRGGBB).\n"
               "\n"
               "  --filter ITEM   add a filter, e.g. --filter GammaFilter:Gamma=1.8\n"
               "  --preset FILE   add the filters of a list file (root \"TGR32_FilterCollection\")\n"
               "  --output        paint as for output (the old photo takes its large paper)\n"
               "  --seed N        seed of the disturbance's random source (repeatable results)\n"
               "  --quality Q     JPEG or WebP quality, 1 to 100 (default 80)\n"
               "\n"
               "Filter classes and their properties:\n") +
           classes +
           QStringLiteral("\nPrints \"OUT: W x H, N filters, T ms\" when done. Exit codes: 0 done, 1 wrong usage, 2 IN "
                          "or FILE\nunreadable, 3 OUT could not be written.\n");
}

int TCliFilterCommand::Run(const QStringList& AArgs)
{
    if (TCliOptions::WantsHelp(AArgs)) {
        TCliIO::Out(Usage());
        return cliDone;
    }
    if (AArgs.isEmpty()) {
        TCliIO::Err(Usage());
        return cliUsage;
    }
    TFilterOptions options;
    if (const QString error = Parse(AArgs, options); !error.isEmpty())
        return TCliIO::Fail(cliUsage, error + QStringLiteral(" (see 'filter --help')"));

    TGR32_FilterCollection list;
    list.SetForOutput(options.ForOutput);
    try {
        if (!options.Preset.isEmpty() && !list.LoadSon(options.Preset))
            return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\" is no filter list").arg(options.Preset));
    } catch (const EGR32_ZelException& e) {
        return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\": %2").arg(options.Preset, QString::fromUtf8(e.what())));
    }
    TZelSon son;
    for (const QString& filter : options.Filters)
        if (const QString error = AddFilterTag(filter, son.Root()); !error.isEmpty())
            return TCliIO::Fail(cliUsage, error);
    try {
        list.LoadSonTags(son.Root());
    } catch (const EGR32_ZelException& e) {
        return TCliIO::Fail(cliUsage, QString::fromUtf8(e.what()));
    }
    if (options.Seeded)
        for (int i = 0; i < list.Count(); ++i)
            if (auto* disturbance = dynamic_cast<TGR32_DisturbanceFilter*>(list.Filter(i)))
                disturbance->SetRandomSeed(options.Seed);

    TZelJpegProps props;
    props.Compress = options.Quality;
    QString error;
    TZelImageDecoded decoded;
    QImage written;
    qint64 ms = 0;
    int width = 0, height = 0;
    TRunResult streamed;
    if (BlurThroughWindows(options, list, props, streamed)) {
        if (streamed.Code != cliDone)
            return TCliIO::Fail(streamed.Code, streamed.Error);
        width = streamed.Width;
        height = streamed.Height;
        ms = streamed.Ms;
    } else if (list.RowLocal()) {
        // Every filter works pixel by pixel: three stages on threads of their own, the decoder, the filters and
        // the writer, pass bands of rows on as soon as they are done, so that decoding, filtering and encoding
        // overlap. The decoder writes into a window of rows that the writer hands back as it goes: fresh memory is
        // what costs most on a machine that maps pages lazily (the whole 16-MP picture took as long to map as to
        // decode), and a window of 512 rows still lets the decoder run far enough ahead of the filters.
        TZelRowFeed feed;
        feed.SetWindow(512);
        std::thread decoder([&] { TZelImageCodec::Decode(options.In, QSize(), decoded, feed); });
        bool hasAlpha = false;
        std::mutex stageMutex;
        std::condition_variable stageChanged;
        int filteredRows = 0;  // rows the filters are done with
        int releasedRows = 0;  // rows the writer has handed back
        bool filterFailed = false;
        bool stopFilters = false;
        auto filterRows = [&] {
            QElapsedTimer timer;
            int filtered = 0;
            while (filtered < height) {
                // Bands of at least 64 rows, so that the filters' own threads pay off.
                const int rows = feed.WaitRows(filtered + 64);
                std::unique_lock lock(stageMutex);
                if (rows < 0 || stopFilters) {
                    filterFailed = rows < 0;
                    stageChanged.notify_all();
                    return;
                }
                if (rows <= filtered) {
                    // The window is full of filtered rows: wait for the writer to hand some back.
                    const int released = releasedRows;
                    stageChanged.wait(lock, [&] { return stopFilters || releasedRows != released; });
                    continue;
                }
                lock.unlock();
                timer.start();
                while (filtered < rows) {
                    // The band's pixels are written where they are (the decoder only writes rows below the band); a
                    // band never runs past the window's last row.
                    const int windowRows = written.height();
                    const int end = std::min(rows, (filtered / windowRows + 1) * windowRows);
                    TBitmap32 band;
                    band.SetImage(QImage(feed.Row(filtered), written.width(), end - filtered, written.bytesPerLine(),
                                         QImage::Format_ARGB32));
                    list.DoPaint(band);
                    filtered = end;
                }
                ms += timer.elapsed();
                lock.lock();
                filteredRows = filtered;
                stageChanged.notify_all();
            }
        };
        auto filteredUpTo = [&](int AAtLeast) {
            // The writer asks for row AAtLeast - 1 once it has taken every row above it.
            feed.Release(AAtLeast - 1);
            std::unique_lock lock(stageMutex);
            releasedRows = AAtLeast - 1;
            stageChanged.notify_all();
            stageChanged.wait(lock, [&] { return filterFailed || filteredRows >= std::min(AAtLeast, height); });
            return filterFailed ? -1 : filteredRows;
        };
        bool encoded = false;
        if (feed.WaitBegin(written, hasAlpha)) {
            width = written.width();
            height = feed.Height();
            std::thread filters(filterRows);
            encoded =
                TZelImageCodec::EncodeWindow(written, height, hasAlpha, options.Out, props, &error, filteredUpTo);
            {
                std::lock_guard lock(stageMutex);
                stopFilters = true;
            }
            stageChanged.notify_all();
            // A writer that stopped midway lets the decoder, and the filters that wait for it, go.
            feed.Cancel();
            filters.join();
        }
        feed.Cancel();
        decoder.join();
        if (!decoded.Error.isEmpty() || decoded.Image.isNull())
            return TCliIO::Fail(cliBadInput, decoded.Error);
        if (!encoded)
            return TCliIO::Fail(cliCannotWrite, error);
    } else {
        if (!TZelImageCodec::Decode(options.In, QSize(), decoded))
            return TCliIO::Fail(cliBadInput, decoded.Error);
        TBitmap32 image;
        image.SetImage(decoded.Image);
        decoded.Image = QImage();
        QElapsedTimer timer;
        timer.start();
        list.DoPaint(image);
        ms = timer.elapsed();
        if (!TZelImageCodec::Encode(image.Image(), decoded.HasAlpha, options.Out, props, &error))
            return TCliIO::Fail(cliCannotWrite, error);
        written = image.Image();
        width = written.width();
        height = written.height();
    }
    // One pass over the pattern: the output path may hold "%2" itself.
    TCliIO::Out(QStringLiteral("%1: %2 x %3, %4 filters, %5 ms\n")
                    .arg(options.Out, QString::number(width), QString::number(height),
                         QString::number(list.Count()), QString::number(ms)));
    return cliDone;
}
