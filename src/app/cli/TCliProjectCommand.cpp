/*
 * Implements the project subcommands info, render, pack and unpack. info and render open the
 * project through OpenProject, which loads a copy with its own temporary-folder prefix. info
 * gathers the active pages and their layers into TProjectRows once and prints those rows as text
 * or JSON. render checks its options in ParseRender before any file is opened, turns --page or
 * --pages into zero-based page indexes, checks the output names and leaves painting and writing to
 * TGR32_PageExport, mapping a failed result to a message and exit code. pack and unpack wrap
 * TGR32_CoreProject::PackFolder and UnpackFolder and map their folder fault to an exit code.
 */
#include "TCliProjectCommand.h"

#include "TBitmap32.h"
#include "TCliIO.h"
#include "TCliOptions.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageEncoder.h"
#include "TGR32_PageExport.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PageRange.h"
#include "TZelAtomicFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <memory>
#include <vector>

namespace {

QString Color(TColor32 AColor)
{
    // Writes the colour as '#' and eight uppercase hex digits, zero-padded on the left. For
    // example, 0xFF0000 gives "#00FF0000".
    return QStringLiteral("#%1").arg(AColor, 8, 16, QLatin1Char('0')).toUpper();
}

QString UnitName(TGR32_PageFormatUnits AUnits)
{
    // Any value other than mm, cm and inch, pfuPx included, is named "px".
    switch (AUnits) {
    case pfuMm: return QStringLiteral("mm");
    case pfuCm: return QStringLiteral("cm");
    case pfuInch: return QStringLiteral("in");
    default: return QStringLiteral("px");
    }
}

QString FillName(const TGR32_CorePage& APage)
{
    // A solid fill also carries its colour. Any fill type other than the four named ones reads
    // "picture from file".
    switch (APage.FillType()) {
    case pftSolid: return QStringLiteral("solid ") + Color(APage.FillSolidColor());
    case pftGradient: return QStringLiteral("gradient");
    case pftTexture: return QStringLiteral("texture");
    case pftPicture: return QStringLiteral("picture");
    default: return QStringLiteral("picture from file");
    }
}

// A project opened for a command; its temporary folder goes with it.
std::unique_ptr<TGR32_CoreProject> OpenProject(const QString& AFile, QString& AError)
{
    // Returns null and sets AError on failure; a successful project is owned by the caller.
    auto project = std::make_unique<TGR32_CoreProject>();
    project->prefixTempFolder = QStringLiteral("-cli");
    project->IsRenderPagesPreviewRestricted = true;
    // A missing path or a folder gets a plain "no such file" message here rather than whatever
    // Load would report.
    if (!QFileInfo(AFile).isFile()) {
        AError = QStringLiteral("no such file \"%1\"").arg(AFile);
        return nullptr;
    }
    // Opened as a copy: the command never marks the user's file as open.
    if (!project->Load(AFile, false)) {
        // LastError gives the reason the load failed.
        AError = QStringLiteral("cannot open \"%1\": %2").arg(AFile, project->LastError());
        return nullptr;
    }
    return project;
}

// The files the layer uses, by the member names they are stored under. A name the project refused as unsafe (it
// has no file) is missing too, and says so.
QStringList LayerFiles(const TGR32_CoreLayer& ALayer, QStringList& AMissing)
{
    // GetUsesFile fills uses with one entry per file the layer refers to.
    TGR32_UsesFileList uses;
    ALayer.GetUsesFile(uses);
    QStringList names;
    for (const TGR32_UsesFile& use : uses) {
        // An empty Path marks a name the project refused. The name keeps its "(unsafe name)" mark
        // both in the layer's list and in the missing list.
        const QString name = use.Path.isEmpty() ? use.Name + QStringLiteral(" (unsafe name)") : use.Name;
        names << name;
        // AMissing is shared by every layer of every page, so each missing name appears once, in
        // the order first met. An empty path fails isFile, so a refused name is always counted as
        // missing.
        if (!QFileInfo(use.Path).isFile() && !AMissing.contains(name))
            AMissing << name;
    }
    return names;
}

// One layer of "info": what both the text and the JSON form print.
struct TLayerRow {
    // Taken from the layer's ClassName().
    QString ClassName;
    QString Caption;
    // The layer's rectangle as Left, Top, Right and Bottom; both forms print it in that order.
    TFloatRect Location;
    bool Visible = true;
    // Member names from LayerFiles, possibly marked "(unsafe name)".
    QStringList Files;
};

// One page of "info".
struct TPageRow {
    QString Caption;
    float Width = 0;
    float Height = 0;
    // Stays pfuPx unless CollectRows sets it from the page format.
    TGR32_PageFormatUnits Units = pfuPx;
    float Dpi = 0;
    // True only for pfoPortrait.
    bool Portrait = false;
    // PixelWidth and PixelHeight come from TGR32_PageFormat::OriginalSize.
    int PixelWidth = 0;
    int PixelHeight = 0;
    QString Fill;
    // Only the layers that are not deleted.
    std::vector<TLayerRow> Layers;
};

// What "info" reports of a project, collected once and printed as text or JSON.
struct TProjectRows {
    QString File;
    // Empty when the project has no active page.
    QString ActivePage;
    QString ProjectType;
    std::vector<TPageRow> Pages;
    // Missing names across all pages, without repeats.
    QStringList Missing;
};

TProjectRows CollectRows(const QString& AFile, const TGR32_CoreProject& AProject)
{
    // The rows hold copies of every text and number, so printing them does not need the project.
    TProjectRows rows;
    rows.File = AFile;
    rows.ActivePage = AProject.ActivePage() ? AProject.ActivePage()->Caption() : QString();
    rows.ProjectType = AProject.ProjectType();
    const TGR32_PageCollection& collection = AProject.Pages();
    // Only active pages are walked, the same set render counts, so info's page numbers match
    // render's --page and --pages numbers.
    for (int p = 0; p < collection.ActivePagesCount(); ++p) {
        TGR32_CorePage* page = collection.ActivePages(p);
        const TGR32_PageFormat& format = page->PageFormat();
        TPageRow row;
        row.Caption = page->Caption();
        row.Width = format.Width();
        row.Height = format.Height();
        row.Units = format.Units();
        row.Dpi = format.Quality();
        row.Portrait = format.Orientation() == pfoPortrait;
        format.OriginalSize(row.PixelWidth, row.PixelHeight);
        row.Fill = FillName(*page);
        const TGR32_LayerCollection& items = page->Layers();
        for (int i = 0; i < items.Count(); ++i) {
            const TGR32_CoreLayer* layer = items.Items(i);
            // Deleted layers are skipped, so layer numbers in the output count only the remaining
            // ones.
            if (layer->Deleted())
                continue;
            row.Layers.push_back({layer->ClassName(), layer->Caption(), layer->Location(), layer->Visible(),
                                  LayerFiles(*layer, rows.Missing)});
        }
        rows.Pages.push_back(std::move(row));
    }
    return rows;
}

QString InfoText(const TProjectRows& ARows)
{
    QString text = QStringLiteral("Project \"%1\"\n").arg(ARows.File);
    // The page count is the number of active pages collected.
    text += QStringLiteral("Pages: %1\n").arg(ARows.Pages.size());
    int number = 0;
    for (const TPageRow& page : ARows.Pages) {
        // One pass over the pattern: captions and names may hold "%1" themselves.
        text += QStringLiteral("Page %1 \"%2\": %3 x %4 %5 at %6 dpi%7, %8 x %9 pixels, fill %10\n")
                    .arg(QString::number(++number), page.Caption, QString::number(double(page.Width)),
                         QString::number(double(page.Height)), UnitName(page.Units), QString::number(double(page.Dpi)),
                         page.Portrait ? QStringLiteral(" portrait") : QString(), QString::number(page.PixelWidth),
                         QString::number(page.PixelHeight), page.Fill);
        // Layer numbering starts again at 1 on each page.
        int shown = 0;
        for (const TLayerRow& layer : page.Layers) {
            const TFloatRect& r = layer.Location;
            // " (hidden)" is added only for invisible layers, and the "; files" part only when the
            // layer uses any file.
            text +=
                QStringLiteral("  Layer %1 %2 \"%3\": %4,%5 - %6,%7%8%9\n")
                    .arg(QString::number(++shown), layer.ClassName, layer.Caption, QString::number(double(r.Left)),
                         QString::number(double(r.Top)), QString::number(double(r.Right)),
                         QString::number(double(r.Bottom)), layer.Visible ? QString() : QStringLiteral(" (hidden)"),
                         layer.Files.isEmpty() ? QString()
                                               : QStringLiteral("; files ") + layer.Files.join(QStringLiteral(", ")));
        }
    }
    // Prints "none" rather than an empty list when nothing is missing.
    text += QStringLiteral("Missing files: %1\n")
                .arg(ARows.Missing.isEmpty() ? QStringLiteral("none") : ARows.Missing.join(QStringLiteral(", ")));
    return text;
}

QString InfoJson(const TProjectRows& ARows)
{
    QJsonArray pages;
    for (const TPageRow& page : ARows.Pages) {
        QJsonArray layers;
        for (const TLayerRow& layer : page.Layers) {
            const TFloatRect& r = layer.Location;
            // location is an array of left, top, right, bottom as doubles, and files is always
            // present even when empty.
            layers.append(QJsonObject{{QStringLiteral("class"), layer.ClassName},
                                      {QStringLiteral("caption"), layer.Caption},
                                      {QStringLiteral("location"),
                                       QJsonArray{double(r.Left), double(r.Top), double(r.Right), double(r.Bottom)}},
                                      {QStringLiteral("visible"), layer.Visible},
                                      {QStringLiteral("files"), QJsonArray::fromStringList(layer.Files)}});
        }
        pages.append(QJsonObject{{QStringLiteral("caption"), page.Caption},
                                 {QStringLiteral("width"), double(page.Width)},
                                 {QStringLiteral("height"), double(page.Height)},
                                 {QStringLiteral("units"), UnitName(page.Units)},
                                 {QStringLiteral("dpi"), double(page.Dpi)},
                                 {QStringLiteral("portrait"), page.Portrait},
                                 {QStringLiteral("pixelWidth"), page.PixelWidth},
                                 {QStringLiteral("pixelHeight"), page.PixelHeight},
                                 {QStringLiteral("fill"), page.Fill},
                                 {QStringLiteral("layers"), layers}});
    }
    // activePage is an empty string when there is no active page.
    const QJsonObject root{{QStringLiteral("file"), ARows.File},
                           {QStringLiteral("activePage"), ARows.ActivePage},
                           {QStringLiteral("projectType"), ARows.ProjectType},
                           {QStringLiteral("pages"), pages},
                           {QStringLiteral("missing"), QJsonArray::fromStringList(ARows.Missing)}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

} // namespace

int TCliProjectCommand::Info(const QStringList& AArgs)
{
    bool json = false;
    QStringList positional;
    // The only option is --json. Option faults exit with cliUsage, while a project that cannot be
    // opened exits with cliBadInput.
    if (const QString error = TCliOptions().Read(AArgs, {TCliOption::Flag(QStringLiteral("--json"), json)}, positional);
        !error.isEmpty())
        return TCliIO::Fail(cliUsage, error);
    // Exactly one project file is accepted. The path is reported exactly as given.
    if (positional.size() != 1)
        return TCliIO::Fail(cliUsage, QStringLiteral("info takes one PROJECT file"));
    QString error;
    const auto project = OpenProject(positional[0], error);
    if (!project)
        return TCliIO::Fail(cliBadInput, error);
    const TProjectRows rows = CollectRows(positional[0], *project);
    TCliIO::Out(json ? InfoJson(rows) : InfoText(rows));
    return cliDone;
}

namespace {

struct TRenderOptions {
    // In and Out are the project file and the output file or folder. Page holds "all" or a page
    // number as text.
    QString In;
    QString Out;
    QString Page;  // --page N|all
    QString Pages; // --pages LIST
    // A separate flag because an empty --pages value still counts as given.
    bool HasPages = false;
    // Dpi 0 and Width 0 mean "not given" and are passed to the export options as such.
    double Dpi = 0;
    int Width = 0;
    // Quality, Smoothing and Optimize only feed the JPEG save settings.
    int Quality = 90;
    int Smoothing = 0;
    bool Optimize = true;
    // Lower-cased only for --page all, where it becomes the extension of every file name.
    QString Format;
};

// The file types render writes, for messages.
QString FormatList()
{
    // A fixed list for messages only; the lookup that accepts a type is
    // TGR32_PageEncoder::FormatOf.
    return QStringList{QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp"),  QStringLiteral("tga"),
                       QStringLiteral("tif"), QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("pdf")}
        .join(QStringLiteral(", "));
}

QString ParseRender(const QStringList& AArgs, TRenderOptions& AOptions)
{
    QStringList positional;
    const QString error = TCliOptions().Read(
        AArgs,
        {TCliOption::Text(QStringLiteral("--page"), AOptions.Page),
         {QStringLiteral("--pages"), true,
          [&AOptions](const QString& AValue) {
              // Page values are not checked here; Render checks them against the project.
              AOptions.Pages = AValue;
              AOptions.HasPages = true;
              return QString();
          }},
         TCliOption::Text(QStringLiteral("--out"), AOptions.Out),
         TCliOption::Text(QStringLiteral("--format"), AOptions.Format),
         TCliOption::Number(QStringLiteral("--dpi"), 1, 2400, [&AOptions](double AValue) { AOptions.Dpi = AValue; }),
         TCliOption::Number(QStringLiteral("--width"), 1, TGR32_PageFormat::MaxPixelSize,
                            [&AOptions](double AValue) { AOptions.Width = int(AValue); }),
         TCliOption::Number(QStringLiteral("--quality"), 1, 100,
                            [&AOptions](double AValue) { AOptions.Quality = int(AValue); }),
         TCliOption::Number(QStringLiteral("--smoothing"), 0, 100,
                            [&AOptions](double AValue) { AOptions.Smoothing = int(AValue); }),
         {QStringLiteral("--optimize"), true,
          [&AOptions](const QString& AValue) {
              // Only the exact lower-case texts "on" and "off" are accepted.
              if (AValue != QLatin1String("on") && AValue != QLatin1String("off"))
                  return QStringLiteral("--optimize takes on or off, not \"%1\"").arg(AValue);
              AOptions.Optimize = AValue == QLatin1String("on");
              return QString();
          }}},
        positional);
    if (!error.isEmpty())
        return error;
    if (positional.size() != 1)
        return QStringLiteral("render takes one PROJECT file");
    AOptions.In = positional[0];
    // Exactly one of --page and --pages must be given. With neither, Page.isEmpty() is true and
    // !HasPages is true; with both, the two are false. In either case the equality holds and the
    // call is refused. --out is always required.
    if ((AOptions.Page.isEmpty() == !AOptions.HasPages) || AOptions.Out.isEmpty())
        return QStringLiteral("render needs --page N|all or --pages LIST, and --out FILE|FOLDER");
    // Both options fix the output size, so only one may be given.
    if (AOptions.Dpi > 0 && AOptions.Width > 0)
        return QStringLiteral("--dpi and --width exclude each other");
    const bool all = AOptions.Page == QLatin1String("all");
    TGR32_ExportFormat format = TGR32_ExportFormat::None;
    if (!AOptions.Format.isEmpty()) {
        // FormatOf judges a file name, so the --format value is put after a placeholder name:
        // "--format jpg" is looked up as "x.jpg".
        format = TGR32_PageEncoder::FormatOf(QStringLiteral("x.") + AOptions.Format);
        if (format == TGR32_ExportFormat::None)
            return QStringLiteral("--format takes one of %1").arg(FormatList());
        // --page all writes one file per page into a folder, which cannot make a single PDF.
        if (all && format == TGR32_ExportFormat::Pdf)
            return QStringLiteral("a PDF holds the pages in one file: give --pages and --out FILE.pdf");
    }
    if (all) {
        // With --page all, --out is a folder and its name is not checked for a type. png is the
        // default type.
        AOptions.Format = format == TGR32_ExportFormat::None ? QStringLiteral("png") : AOptions.Format.toLower();
        return QString();
    }
    // Otherwise the name of --out decides the type. A --format with an extension-less --out adds
    // the extension. An unknown type in --out is refused, and so are two known types that
    // disagree. For example, "--out scan.v2 --format png" is refused because "v2" is a non-empty
    // suffix of no known type.
    const TGR32_ExportFormat named = TGR32_PageEncoder::FormatOf(AOptions.Out);
    if (format != TGR32_ExportFormat::None && named == TGR32_ExportFormat::None &&
        QFileInfo(AOptions.Out).suffix().isEmpty())
        AOptions.Out += QStringLiteral(".") + TGR32_PageEncoder::Extension(format); // "--out book --format pdf"
    else if (named == TGR32_ExportFormat::None)
        return QStringLiteral("OUT must name an image or PDF file (%1), not \"%2\"").arg(FormatList(), AOptions.Out);
    else if (format != TGR32_ExportFormat::None && format != named)
        return QStringLiteral("--format %1 and the file \"%2\" name different file types")
            .arg(AOptions.Format, AOptions.Out);
    return QString();
}

// The message and exit code of an export that did not complete.
int ExportFail(const TGR32_PageExport::TResult& AResult)
{
    // Export results count pages from 0; the messages count them from 1.
    const int number = AResult.Page + 1;
    // Size and paint faults exit with cliBadInput; format limits, write failures and a stopped
    // render exit with cliCannotWrite; pesDone gives cliDone.
    switch (AResult.Status) {
    case TGR32_PageExport::pesNoSize:
        return TCliIO::Fail(cliBadInput, QStringLiteral("page %1 has no size").arg(number));
    case TGR32_PageExport::pesTooLarge:
        return TCliIO::Fail(cliBadInput, QStringLiteral("page %1: %2 x %3 pixels are too many")
                                             .arg(number)
                                             .arg(AResult.Size.width())
                                             .arg(AResult.Size.height()));
    case TGR32_PageExport::pesFormatLimit:
        return TCliIO::Fail(cliCannotWrite,
                            QStringLiteral("cannot write \"%1\": page %2 is %3 x %4 pixels; %5")
                                .arg(AResult.File, QString::number(number), QString::number(AResult.Size.width()),
                                     QString::number(AResult.Size.height()), AResult.Error));
    case TGR32_PageExport::pesPaintFailed:
        return TCliIO::Fail(
            cliBadInput,
            AResult.Error.isEmpty()
                ? QStringLiteral("page %1 could not be painted").arg(number)
                : QStringLiteral("page %1 could not be painted: %2").arg(QString::number(number), AResult.Error));
    case TGR32_PageExport::pesCannotWrite:
        // The export's own error text is used whole when there is one.
        return TCliIO::Fail(cliCannotWrite, AResult.Error.isEmpty()
                                                ? QStringLiteral("cannot write \"%1\"").arg(AResult.File)
                                                : AResult.Error);
    case TGR32_PageExport::pesCancelled: return TCliIO::Fail(cliCannotWrite, QStringLiteral("the render was stopped"));
    case TGR32_PageExport::pesDone: break;
    }
    return cliDone;
}

// Why the chosen output name cannot be written, before anything is painted; empty when it can be tried.
QString CheckOutName(const QString& AOut)
{
    // Run on every output name before painting, so a bad name fails before any time is spent.
    const QFileInfo info(AOut);
    // Refuses a name that is only an extension or is empty. ".jpg" has a 4-character name and a
    // 3-character suffix, and 4 <= 3 + 1, so it is refused; "a.jpg" gives 5 > 4 and passes. "book"
    // gives 4 > 0 + 1 and passes.
    if (info.fileName().size() <= info.suffix().size() + 1)
        return QStringLiteral("cannot write \"%1\": the file name has no name before its extension").arg(AOut);
    // An existing folder with a file-like name cannot be replaced by the output file.
    if (info.isDir())
        return QStringLiteral("cannot write \"%1\": it is a folder").arg(AOut);
    return QString();
}

} // namespace

int TCliProjectCommand::Render(const QStringList& AArgs)
{
    TRenderOptions options;
    // The options are parsed before the project is opened, so a usage error never loads a file.
    const QString usage = ParseRender(AArgs, options);
    if (!usage.isEmpty())
        return TCliIO::Fail(cliUsage, usage);
    QString error;
    const auto project = OpenProject(options.In, error);
    if (!project)
        return TCliIO::Fail(cliBadInput, error);
    TGR32_PageCollection& pages = project->Pages();
    // Active pages only, the same set info lists.
    const int count = pages.ActivePagesCount();
    const bool all = options.Page == QLatin1String("all");
    QList<int> wanted;
    if (options.HasPages) {
        // IsStrict rejects the syntax. Numbers past the last page are not a syntax fault; Parse
        // drops them next.
        if (!TGR32_PageRange::IsStrict(options.Pages))
            return TCliIO::Fail(cliBadInput, QStringLiteral("--pages takes page numbers from 1 and ranges such as "
                                                            "\"1,3,5-7\", not \"%1\"")
                                                 .arg(options.Pages));
        // wanted holds zero-based indexes in the order given. An empty result means none of the
        // listed pages exists.
        wanted = TGR32_PageRange::Parse(options.Pages, count);
        if (wanted.isEmpty())
            return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\" has none of the pages \"%2\" (it has %3)")
                                                 .arg(options.In, options.Pages, QString::number(count)));
        // Pages that do not exist are left out, as in the editor; the script is told.
        static const QRegularExpression number(QStringLiteral("\\d+"));
        // Each number in the list is checked, range ends included. One with more than nine digits
        // counts as past the end even if toInt cannot read it, so "1,99999999999" still gets the
        // warning.
        bool past = false;
        for (const QRegularExpressionMatch& m : number.globalMatch(options.Pages))
            past = past || m.captured().size() > 9 || m.captured().toInt() > count;
        if (past)
            TCliIO::Err(QStringLiteral("plimsor-cli: pages past %1 are left out\n").arg(count));
    } else if (all) {
        // Every active page in order, from index 0 to count - 1.
        for (int i = 0; i < count; ++i)
            wanted << i;
        if (wanted.isEmpty())
            return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\" has no pages").arg(options.In));
        // The folder is made before painting; an existing folder is fine for mkpath. errno gives
        // the system's reason when it fails.
        if (!QDir().mkpath(options.Out))
            return TCliIO::Fail(cliCannotWrite, QStringLiteral("cannot make the folder \"%1\": %2")
                                                    .arg(options.Out, TZelAtomicFile::SystemReason(errno)));
    } else {
        // "0", "-1", "x" and numbers above count are refused. A valid N becomes index N - 1.
        bool ok = false;
        const int n = options.Page.toInt(&ok);
        if (!ok || n < 1 || n > count)
            return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\" has no page \"%2\" (it has %3)")
                                                 .arg(options.In, options.Page, QString::number(count)));
        wanted << n - 1;
    }
    // OutputFiles gives the names the export will write for these pages. Each is checked before
    // painting; --page all makes its own names and is not checked.
    if (!all)
        for (const QString& file : TGR32_PageExport::OutputFiles(options.Out, wanted))
            if (const QString bad = CheckOutName(file); !bad.isEmpty())
                return TCliIO::Fail(cliCannotWrite, bad);
    // Dpi and Width pass through unchanged. The JPEG quality, smoothing and Optimaze settings also
    // apply to a PDF's pictures, as the usage text says.
    TGR32_ExportOptions exportOptions;
    exportOptions.Dpi = options.Dpi;
    exportOptions.Width = options.Width;
    exportOptions.Save.JPEG.Compress = options.Quality;
    exportOptions.Save.JPEG.Smooth = options.Smoothing;
    exportOptions.Save.JPEG.Optimaze = options.Optimize;
    // Progress is reported only for a multi-page export or a page over 16'000'000 pixels. The
    // product uses qint64 because 50000 x 50000 would overflow an int. ANumber is zero-based, so
    // it is shown plus 1. The handler returns true on every call.
    const auto progress = [](int ANumber, int ACount, int, QSize ASize) {
        if (ACount > 1 || qint64(ASize.width()) * ASize.height() > 16'000'000)
            TCliIO::Err(QStringLiteral("page %1 of %2: %3 x %4 pixels…\n")
                            .arg(ANumber + 1)
                            .arg(ACount)
                            .arg(ASize.width())
                            .arg(ASize.height()));
        return true;
    };
    // Timed only for the summary line written after a multi-page export.
    QElapsedTimer timer;
    timer.start();
    TGR32_PageExport::TResult result;
    if (all) {
        // Names each page from its index plus 1, padded to three digits: index 0 gives
        // page-001.png. A fourth digit is kept, so index 1233 gives page-1234.
        const auto fileName = [&options](int APage) {
            return QDir(options.Out)
                .filePath(QStringLiteral("page-%1.%2").arg(APage + 1, 3, 10, QLatin1Char('0')).arg(options.Format));
        };
        // --page all gets one name per page from fileName. Otherwise ExportTo derives the names
        // from the single --out.
        result = TGR32_PageExport::Export(pages, wanted, fileName, exportOptions, progress);
    } else {
        result = TGR32_PageExport::ExportTo(pages, wanted, options.Out, exportOptions, progress);
    }
    if (result.Status != TGR32_PageExport::pesDone)
        return ExportFail(result);
    // The summary goes to stderr in seconds with one decimal, and only when more than one page was
    // written.
    if (wanted.size() > 1)
        TCliIO::Err(QStringLiteral("%1 pages in %2 s\n").arg(wanted.size()).arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    return cliDone;
}

namespace {

int FolderFail(TGR32_CoreProject::TFolderFault AFault, const QString& AError)
{
    // ffOutput means the output could not be written; any other fault is taken as bad input.
    return TCliIO::Fail(AFault == TGR32_CoreProject::ffOutput ? cliCannotWrite : cliBadInput, AError);
}

} // namespace

int TCliProjectCommand::Pack(const QStringList& AArgs)
{
    // Exactly two arguments, neither starting with "--", so an option or --help is never taken for
    // a path.
    if (AArgs.size() != 2 || AArgs[0].startsWith(QLatin1String("--")) || AArgs[1].startsWith(QLatin1String("--")))
        return TCliIO::Fail(cliUsage, QStringLiteral("pack takes FOLDER and OUT.zpj"));
    // This only prints a warning; the pack goes on with the same arguments.
    const QString list = QDir(AArgs[0]).absoluteFilePath(QStringLiteral("dublicates.txt"));
    if (QFileInfo(list).isSymLink())
        TCliIO::Err(QStringLiteral("plimsor-cli: \"%1\" is a link and is left out\n").arg(list));
    QString error;
    const TGR32_CoreProject::TFolderFault fault = TGR32_CoreProject::PackFolder(AArgs[0], AArgs[1], error);
    // cliDone is cast so that both arms of the conditional are int.
    return fault == TGR32_CoreProject::ffNone ? int(cliDone) : FolderFail(fault, error);
}

int TCliProjectCommand::Unpack(const QStringList& AArgs)
{
    // The same two-argument rule as pack.
    if (AArgs.size() != 2 || AArgs[0].startsWith(QLatin1String("--")) || AArgs[1].startsWith(QLatin1String("--")))
        return TCliIO::Fail(cliUsage, QStringLiteral("unpack takes PROJECT and FOLDER"));
    QStringList skipped;
    QString error;
    const TGR32_CoreProject::TFolderFault fault = TGR32_CoreProject::UnpackFolder(AArgs[0], AArgs[1], skipped, error);
    // Each skipped member is named on stderr before the fault is checked, so they are listed even
    // when the unpack fails.
    for (const QString& member : skipped)
        TCliIO::Err(QStringLiteral("plimsor-cli: member left out: %1\n").arg(member));
    if (fault != TGR32_CoreProject::ffNone)
        return FolderFail(fault, error);
    // Even with no fault, a skipped member makes the exit code cliBadInput, so a script can tell
    // the folder is incomplete.
    return skipped.isEmpty() ? cliDone : cliBadInput;
}

QString TCliProjectCommand::InfoUsage()
{
    // Returned rather than printed, like the other usage texts.
    return QStringLiteral("Usage: plimsor-cli info PROJECT [--json]\n\n"
                          "Lists the pages of a project (.zpj) or template (.ztm): caption, format, pixel size and\n"
                          "fill; each page's layers: class, caption, location and the files they use (by their\n"
                          "names in the project); and the files that are missing.\n");
}

QString TCliProjectCommand::RenderUsage()
{
    // The listed exit codes match the cliDone, cliUsage, cliBadInput and cliCannotWrite results
    // Render and ExportFail return.
    return QStringLiteral(
        "Usage: plimsor-cli render PROJECT (--pages LIST | --page N|all) --out FILE|FOLDER [--format EXT]\n"
        "                          [--dpi D | --width W] [--quality Q] [--smoothing S] [--optimize on|off]\n\n"
        "Paints pages for output at their full size and writes them by the extension of FILE (jpg, png, bmp,\n"
        "tga, tif, gif, webp) or into one PDF (pdf) with a page per chosen page.\n"
        "  --pages LIST   page numbers from 1 and ranges, in the order given: \"1,3,5-7\", \"7-5\"; pages past\n"
        "                 the last are left out. One page writes FILE itself; several write FILE with \"_\" and\n"
        "                 the page number before the extension (book_1.jpg, book_3.jpg …); a PDF is one FILE\n"
        "  --page N       the N-th page (from 1); 'all': every page into FOLDER as page-001.EXT …\n"
        "  --format EXT   the file type: for --page all (default png), or added to a FILE without extension\n"
        "  --dpi D        resolution (default: the page format's own); written into JPEG, PNG, BMP and TIFF\n"
        "  --width W      width in pixels; the height keeps the page's proportions\n"
        "  --quality Q    JPEG quality 1..100, also of a PDF's pictures (default 90)\n"
        "  --smoothing S  JPEG smoothing 0..100 (default 0)\n"
        "  --optimize     JPEG optimal Huffman tables, on or off (default on)\n"
        "Pages are painted one after another; progress goes to stderr. Files are complete or not written.\n"
        "Exit codes: 0 done, 1 wrong usage, 2 bad project or page list, 3 the output could not be written.\n");
}

QString TCliProjectCommand::PackUsage()
{
    return QStringLiteral("Usage: plimsor-cli pack FOLDER OUT.zpj\n\n"
                          "Makes a project file from a folder holding \"Project.son\" (see 'son dump' and 'son "
                          "build')\nand the pictures it names; every file below the folder is stored under its "
                          "relative name.\n");
}

QString TCliProjectCommand::UnpackUsage()
{
    return QStringLiteral("Usage: plimsor-cli unpack PROJECT FOLDER\n\n"
                          "Writes the members of a project file (\"Project.son\", \"dublicates.txt\", pictures) into "
                          "an\nempty or new FOLDER, to be read, changed and packed again.\n");
}
