#include "TCliProjectCommand.h"

#include "TBitmap32.h"
#include "TCliIO.h"
#include "TGR32_Bitmap.h"
#include "TGR32_ClipartLayer.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PictureLayer.h"
#include "TZelArchive.h"
#include "TZelAtomicFile.h"
#include "TZelSon.h"
#include "TZelSonTag.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <memory>

namespace {

const QStringList KImageExtensions = {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("bmp"),  QStringLiteral("tif"), QStringLiteral("tiff"),
                                      QStringLiteral("webp"), QStringLiteral("gif")};

QString Color(TColor32 AColor)
{
    return QStringLiteral("#%1").arg(AColor, 8, 16, QLatin1Char('0')).toUpper();
}

QString UnitName(TGR32_PageFormatUnits AUnits)
{
    switch (AUnits) {
    case pfuMm: return QStringLiteral("mm");
    case pfuCm: return QStringLiteral("cm");
    case pfuInch: return QStringLiteral("in");
    default: return QStringLiteral("px");
    }
}

QString FillName(const TGR32_CorePage& APage)
{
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
    auto project = std::make_unique<TGR32_CoreProject>();
    project->prefixTempFolder = QStringLiteral("-cli");
    project->IsRenderPagesPreviewRestricted = true;
    if (!QFileInfo(AFile).isFile()) {
        AError = QStringLiteral("no such file \"%1\"").arg(AFile);
        return nullptr;
    }
    // Opened as a copy: the command never marks the user's file as open.
    if (!project->Load(AFile, false)) {
        AError = QStringLiteral("cannot open \"%1\": %2").arg(AFile, project->LastError());
        return nullptr;
    }
    return project;
}

// The files the layer uses, by the member names they are stored under. A name the project refused as unsafe (it
// has no file) is missing too, and says so.
QStringList LayerFiles(const TGR32_CoreLayer& ALayer, QStringList& AMissing)
{
    TGR32_UsesFileList uses;
    ALayer.GetUsesFile(uses);
    QStringList names;
    for (const TGR32_UsesFile& use : uses) {
        const QString name = use.Path.isEmpty() ? use.Name + QStringLiteral(" (unsafe name)") : use.Name;
        names << name;
        if (!QFileInfo(use.Path).isFile() && !AMissing.contains(name))
            AMissing << name;
    }
    return names;
}

int Info(const QStringList& AArgs)
{
    bool json = false;
    QStringList positional;
    for (const QString& a : AArgs) {
        if (a == QLatin1String("--json"))
            json = true;
        else if (a.startsWith(QLatin1String("--")))
            return TCliIO::Fail(cliUsage, QStringLiteral("unknown option \"%1\"").arg(a));
        else
            positional << a;
    }
    if (positional.size() != 1)
        return TCliIO::Fail(cliUsage, QStringLiteral("info takes one PROJECT file"));
    QString error;
    const auto project = OpenProject(positional[0], error);
    if (!project)
        return TCliIO::Fail(cliBadInput, error);

    QStringList missing;
    QJsonArray pages;
    QString text = QStringLiteral("Project \"%1\"\n").arg(positional[0]);
    const TGR32_PageCollection& collection = project->Pages();
    text += QStringLiteral("Pages: %1\n").arg(collection.ActivePagesCount());
    for (int p = 0; p < collection.ActivePagesCount(); ++p) {
        TGR32_CorePage* page = collection.ActivePages(p);
        const TGR32_PageFormat& format = page->PageFormat();
        int w = 0, h = 0;
        format.OriginalSize(w, h);
        QJsonObject jpage{{QStringLiteral("caption"), page->Caption()},
                          {QStringLiteral("width"), double(format.Width())},
                          {QStringLiteral("height"), double(format.Height())},
                          {QStringLiteral("units"), UnitName(format.Units())},
                          {QStringLiteral("dpi"), double(format.Quality())},
                          {QStringLiteral("portrait"), format.Orientation() == pfoPortrait},
                          {QStringLiteral("pixelWidth"), w},
                          {QStringLiteral("pixelHeight"), h},
                          {QStringLiteral("fill"), FillName(*page)}};
        // One pass over the pattern: captions and names may hold "%1" themselves.
        text += QStringLiteral("Page %1 \"%2\": %3 x %4 %5 at %6 dpi%7, %8 x %9 pixels, fill %10\n")
                    .arg(QString::number(p + 1), page->Caption(), QString::number(double(format.Width())),
                         QString::number(double(format.Height())), UnitName(format.Units()),
                         QString::number(double(format.Quality())),
                         format.Orientation() == pfoPortrait ? QStringLiteral(" portrait") : QString(),
                         QString::number(w), QString::number(h), FillName(*page));
        QJsonArray layers;
        const TGR32_LayerCollection& items = page->Layers();
        int shown = 0;
        for (int i = 0; i < items.Count(); ++i) {
            const TGR32_CoreLayer* layer = items.Items(i);
            if (layer->Deleted())
                continue;
            const TFloatRect r = layer->Location();
            const QStringList files = LayerFiles(*layer, missing);
            QJsonArray jfiles;
            for (const QString& f : files)
                jfiles.append(f);
            layers.append(QJsonObject{{QStringLiteral("class"), layer->ClassName()},
                                      {QStringLiteral("caption"), layer->Caption()},
                                      {QStringLiteral("location"),
                                       QJsonArray{double(r.Left), double(r.Top), double(r.Right), double(r.Bottom)}},
                                      {QStringLiteral("visible"), layer->Visible()},
                                      {QStringLiteral("files"), jfiles}});
            text +=
                QStringLiteral("  Layer %1 %2 \"%3\": %4,%5 - %6,%7%8%9\n")
                    .arg(QString::number(++shown), layer->ClassName(), layer->Caption(),
                         QString::number(double(r.Left)), QString::number(double(r.Top)),
                         QString::number(double(r.Right)), QString::number(double(r.Bottom)),
                         layer->Visible() ? QString() : QStringLiteral(" (hidden)"),
                         files.isEmpty() ? QString() : QStringLiteral("; files ") + files.join(QStringLiteral(", ")));
        }
        jpage.insert(QStringLiteral("layers"), layers);
        pages.append(jpage);
    }
    text += QStringLiteral("Missing files: %1\n")
                .arg(missing.isEmpty() ? QStringLiteral("none") : missing.join(QStringLiteral(", ")));
    if (json) {
        QJsonArray jmissing;
        for (const QString& m : missing)
            jmissing.append(m);
        const QJsonObject root{
            {QStringLiteral("file"), positional[0]},
            {QStringLiteral("activePage"), project->ActivePage() ? project->ActivePage()->Caption() : QString()},
            {QStringLiteral("projectType"), project->ProjectType()},
            {QStringLiteral("pages"), pages},
            {QStringLiteral("missing"), jmissing}};
        TCliIO::Out(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
    } else {
        TCliIO::Out(text);
    }
    return cliDone;
}

struct TRenderOptions {
    QString In;
    QString Out;
    QString Page;
    double Dpi = 0;
    int Width = 0;
    int Quality = 90;
    QString Format = QStringLiteral("png");
};

bool ParseNumber(const QStringList& AArgs, int& AIndex, double AMin, double AMax, double& AValue, QString& AError)
{
    const QString name = AArgs[AIndex];
    if (AIndex + 1 >= AArgs.size()) {
        AError = QStringLiteral("%1 needs a value").arg(name);
        return false;
    }
    bool ok = false;
    AValue = AArgs[++AIndex].toDouble(&ok);
    if (!ok || !std::isfinite(AValue) || AValue < AMin || AValue > AMax) {
        AError = QStringLiteral("%1 takes a number from %2 to %3, not \"%4\"")
                     .arg(name)
                     .arg(AMin)
                     .arg(AMax)
                     .arg(AArgs[AIndex]);
        return false;
    }
    return true;
}

QString ParseRender(const QStringList& AArgs, TRenderOptions& AOptions)
{
    QStringList positional;
    QString error;
    double value = 0;
    for (int i = 0; i < AArgs.size(); ++i) {
        const QString& a = AArgs[i];
        if (a == QLatin1String("--page") || a == QLatin1String("--out") || a == QLatin1String("--format")) {
            if (i + 1 >= AArgs.size())
                return QStringLiteral("%1 needs a value").arg(a);
            (a == QLatin1String("--page") ? AOptions.Page
                                          : (a == QLatin1String("--out") ? AOptions.Out : AOptions.Format)) =
                AArgs[++i];
        } else if (a == QLatin1String("--dpi")) {
            if (!ParseNumber(AArgs, i, 1, 2400, value, error))
                return error;
            AOptions.Dpi = value;
        } else if (a == QLatin1String("--width")) {
            if (!ParseNumber(AArgs, i, 1, TGR32_PageFormat::MaxPixelSize, value, error))
                return error;
            AOptions.Width = int(value);
        } else if (a == QLatin1String("--quality")) {
            if (!ParseNumber(AArgs, i, 1, 100, value, error))
                return error;
            AOptions.Quality = int(value);
        } else if (a.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option \"%1\"").arg(a);
        } else {
            positional << a;
        }
    }
    if (positional.size() != 1)
        return QStringLiteral("render takes one PROJECT file");
    AOptions.In = positional[0];
    if (AOptions.Page.isEmpty() || AOptions.Out.isEmpty())
        return QStringLiteral("render needs --page N|all and --out FILE|FOLDER");
    if (AOptions.Dpi > 0 && AOptions.Width > 0)
        return QStringLiteral("--dpi and --width exclude each other");
    AOptions.Format = AOptions.Format.toLower();
    if (!KImageExtensions.contains(AOptions.Format))
        return QStringLiteral("--format takes one of %1").arg(KImageExtensions.join(QStringLiteral(", ")));
    if (AOptions.Page != QLatin1String("all") && !KImageExtensions.contains(QFileInfo(AOptions.Out).suffix().toLower()))
        return QStringLiteral("OUT must name an image file (%1), not \"%2\"")
            .arg(KImageExtensions.join(QStringLiteral(", ")), AOptions.Out);
    return QString();
}

// Drops the pixels a page's layers keep after painting, so that rendering many pages holds one at a time.
void FreePagePixels(TGR32_CorePage& APage)
{
    for (int i = 0; i < APage.Layers().Count(); ++i) {
        TGR32_CoreLayer* layer = APage.Layers().Items(i);
        if (auto* picture = dynamic_cast<TGR32_PictureLayer*>(layer))
            picture->DeleteImages();
        if (auto* clipart = dynamic_cast<TGR32_ClipartLayer*>(layer)) {
            clipart->Picture().Delete();
            clipart->Mask().Delete();
        }
        layer->Bitmap().Delete();
    }
    APage.BackgroundBitmap().Delete();
    APage.RebuildLayers(false);
}

int Render(const QStringList& AArgs)
{
    TRenderOptions options;
    const QString usage = ParseRender(AArgs, options);
    if (!usage.isEmpty())
        return TCliIO::Fail(cliUsage, usage);
    QString error;
    const auto project = OpenProject(options.In, error);
    if (!project)
        return TCliIO::Fail(cliBadInput, error);
    TGR32_PageCollection& pages = project->Pages();
    QList<int> wanted;
    if (options.Page == QLatin1String("all")) {
        for (int i = 0; i < pages.ActivePagesCount(); ++i)
            wanted << i;
        if (wanted.isEmpty())
            return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\" has no pages").arg(options.In));
        if (!QDir().mkpath(options.Out))
            return TCliIO::Fail(cliCannotWrite, QStringLiteral("cannot make the folder \"%1\": %2")
                                                    .arg(options.Out, TZelAtomicFile::SystemReason(errno)));
    } else {
        bool ok = false;
        const int n = options.Page.toInt(&ok);
        if (!ok || n < 1 || n > pages.ActivePagesCount())
            return TCliIO::Fail(cliBadInput,
                                QStringLiteral("\"%1\" has no page \"%2\" (it has %3)")
                                    .arg(options.In, options.Page, QString::number(pages.ActivePagesCount())));
        wanted << n - 1;
    }
    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < wanted.size(); ++k) {
        TGR32_CorePage* page = pages.ActivePages(wanted[k]);
        int w = 0, h = 0;
        if (options.Width > 0) {
            page->PageFormat().OriginalSize(w, h);
            h = w > 0 ? std::clamp(int(std::lround(double(h) * options.Width / w)), 1,
                                   int(TGR32_PageFormat::MaxPixelSize))
                      : 0;
            w = options.Width;
        } else {
            page->PageFormat().OriginalSize(w, h, float(options.Dpi));
        }
        if (w < 1 || h < 1)
            return TCliIO::Fail(cliBadInput, QStringLiteral("page %1 has no size").arg(wanted[k] + 1));
        const QString out =
            options.Page == QLatin1String("all")
                ? QDir(options.Out)
                      .filePath(
                          QStringLiteral("page-%1.%2").arg(wanted[k] + 1, 3, 10, QLatin1Char('0')).arg(options.Format))
                : options.Out;
        if (wanted.size() > 1 || qint64(w) * h > 16'000'000)
            TCliIO::Err(QStringLiteral("page %1 of %2: %3 x %4 pixels…\n").arg(k + 1).arg(wanted.size()).arg(w).arg(h));
        {
            TGR32_Bitmap picture;
            if (!picture.SetSize(w, h, 0xFFFFFFFF))
                return TCliIO::Fail(
                    cliBadInput,
                    QStringLiteral("page %1: %2 x %3 pixels are too many").arg(wanted[k] + 1).arg(w).arg(h));
            if (!page->PaintTo(picture, QRect(0, 0, w, h)))
                return TCliIO::Fail(cliBadInput, QStringLiteral("page %1 could not be painted").arg(wanted[k] + 1));
            FreePagePixels(*page);
            TGR32_ImageEnSaveProp prop;
            prop.JPEG.Compress = options.Quality;
            QString writeError;
            if (!picture.SaveImageEn(out, &prop, &writeError))
                return TCliIO::Fail(cliCannotWrite, writeError);
        }
    }
    if (wanted.size() > 1)
        TCliIO::Err(QStringLiteral("%1 pages in %2 s\n").arg(wanted.size()).arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    return cliDone;
}

int Pack(const QStringList& AArgs)
{
    if (AArgs.size() != 2 || AArgs[0].startsWith(QLatin1String("--")) || AArgs[1].startsWith(QLatin1String("--")))
        return TCliIO::Fail(cliUsage, QStringLiteral("pack takes FOLDER and OUT.zpj"));
    const QString folder = QDir(AArgs[0]).absolutePath();
    const QString son = folder + QStringLiteral("/Project.son");
    TZelSon tags;
    QString error;
    // Nothing is taken through a link: a link in the folder could put any file of the machine into the archive.
    if (QFileInfo(son).isSymLink())
        return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\" is a link; pack takes no file through a link").arg(son));
    if (!QFileInfo(son).isFile())
        return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\" holds no \"Project.son\"").arg(AArgs[0]));
    if (!tags.LoadFrom(son, &error))
        return TCliIO::Fail(cliBadInput, QStringLiteral("cannot read \"%1\": %2").arg(son, error));
    if (tags.Root()->Name() != QLatin1String("TGR32_ZelProjectView"))
        return TCliIO::Fail(
            cliBadInput,
            QStringLiteral("\"%1\" is no project document (its root is \"%2\")").arg(son, tags.Root()->Name()));
    TZelArchive archive;
    archive.AddFile(son, QStringLiteral("Project.son"));
    QTemporaryDir scratch;
    const QString list = folder + QStringLiteral("/dublicates.txt");
    if (QFileInfo(list).isSymLink())
        TCliIO::Err(QStringLiteral("plimsor-cli: \"%1\" is a link and is left out\n").arg(list));
    if (QFileInfo(list).isFile() && !QFileInfo(list).isSymLink()) {
        archive.AddFile(list, QStringLiteral("dublicates.txt"));
    } else {
        // The container always has the list, possibly empty.
        const QString empty = scratch.filePath(QStringLiteral("dublicates.txt"));
        if (!TGR32_CoreProject::WriteDuplicates(empty, {}))
            return TCliIO::Fail(cliCannotWrite, QStringLiteral("cannot write \"%1\"").arg(empty));
        archive.AddFile(empty, QStringLiteral("dublicates.txt"));
    }
    // Every other file below the folder, by its relative name; links are not followed.
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (name != QLatin1String("Project.son") && name != QLatin1String("dublicates.txt"))
            names << name;
    }
    names.sort();
    for (const QString& name : names)
        archive.AddFile(folder + QLatin1Char('/') + name, name);
    if (!archive.Compress(AArgs[1]))
        return TCliIO::Fail(archive.WriteFailed() ? cliCannotWrite : cliBadInput, archive.ErrorString());
    return cliDone;
}

int Unpack(const QStringList& AArgs)
{
    if (AArgs.size() != 2 || AArgs[0].startsWith(QLatin1String("--")) || AArgs[1].startsWith(QLatin1String("--")))
        return TCliIO::Fail(cliUsage, QStringLiteral("unpack takes PROJECT and FOLDER"));
    if (!QFileInfo(AArgs[0]).isFile())
        return TCliIO::Fail(cliBadInput, QStringLiteral("no such file \"%1\"").arg(AArgs[0]));
    const QDir target(AArgs[1]);
    if (target.exists() && !target.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        return TCliIO::Fail(cliCannotWrite, QStringLiteral("the folder \"%1\" is not empty").arg(AArgs[1]));
    TZelArchive archive;
    if (!archive.Decompress(AArgs[0], AArgs[1]))
        return TCliIO::Fail(archive.WriteFailed() ? cliCannotWrite : cliBadInput, archive.ErrorString());
    for (const QString& skipped : archive.Skipped())
        TCliIO::Err(QStringLiteral("plimsor-cli: member left out: %1\n").arg(skipped));
    if (!QFileInfo(target.filePath(QStringLiteral("Project.son"))).isFile())
        return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\" holds no \"Project.son\"").arg(AArgs[0]));
    return archive.Skipped().isEmpty() ? cliDone : cliBadInput;
}

} // namespace

QString TCliProjectCommand::Usage(const QString& ACommand)
{
    if (ACommand == QLatin1String("info"))
        return QStringLiteral(
            "Usage: plimsor-cli info PROJECT [--json]\n\n"
            "Lists the pages of a project (.zpj) or template (.ztm): caption, format, pixel size and\n"
            "fill; each page's layers: class, caption, location and the files they use (by their\n"
            "names in the project); and the files that are missing.\n");
    if (ACommand == QLatin1String("render"))
        return QStringLiteral(
            "Usage: plimsor-cli render PROJECT --page N|all --out FILE|FOLDER [--dpi D | --width W] [--quality Q]\n"
            "                          [--format EXT]\n\n"
            "Paints pages for output and writes them by the extension of FILE (png, jpg, bmp, tif, webp, gif).\n"
            "  --page N       the N-th page (from 1); 'all': every page into FOLDER as page-001.EXT …\n"
            "  --dpi D        resolution (default: the page format's own)\n"
            "  --width W      width in pixels; the height keeps the page's proportions\n"
            "  --quality Q    JPEG quality 1..100 (default 90)\n"
            "  --format EXT   the file type for --page all (default png)\n"
            "Pages are painted one after another; progress goes to stderr.\n");
    if (ACommand == QLatin1String("pack"))
        return QStringLiteral("Usage: plimsor-cli pack FOLDER OUT.zpj\n\n"
                              "Makes a project file from a folder holding \"Project.son\" (see 'son dump' and 'son "
                              "build')\nand the pictures it names; every file below the folder is stored under its "
                              "relative name.\n");
    return QStringLiteral("Usage: plimsor-cli unpack PROJECT FOLDER\n\n"
                          "Writes the members of a project file (\"Project.son\", \"dublicates.txt\", pictures) into "
                          "an\nempty or new FOLDER, to be read, changed and packed again.\n");
}

int TCliProjectCommand::Run(const QString& ACommand, const QStringList& AArgs)
{
    if (AArgs.contains(QStringLiteral("--help")) || AArgs.contains(QStringLiteral("-h"))) {
        TCliIO::Out(Usage(ACommand));
        return cliDone;
    }
    if (ACommand == QLatin1String("info"))
        return Info(AArgs);
    if (ACommand == QLatin1String("render"))
        return Render(AArgs);
    if (ACommand == QLatin1String("pack"))
        return Pack(AArgs);
    if (ACommand == QLatin1String("unpack"))
        return Unpack(AArgs);
    return TCliIO::Fail(cliUsage, QStringLiteral("unknown command \"%1\"").arg(ACommand));
}
