/*
 * Sorts files by their extension into images, camera RAW files and project files, and decides what
 * a drop or paste of them does. Plan only inspects the files and fills a TPlan, without touching
 * the page. Report turns what the plan refused into a message. Apply then carries out the plan as
 * one history change. HitLayer, DropTarget and PagePoint turn a viewport point into a layer or
 * page pixels for those calls, and NewUserFile and SaveImage write new files into the user data
 * folder.
 */
#include "TZelFileDrop.h"

#include "TGR32_Bitmap.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_CoreProject.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TManagerFolder.h"
#include "TMessageCatalog.h"
#include "TZelImageCodec.h"
#include "ZelValues.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>

namespace {

// For example, "Photo.JPG" gives "jpg", "a.tar.gz" gives "gz", and "name." gives an empty string
// because nothing follows the dot.
QString Suffix(const QString& AName)
{
    // The whole extension after the last dot of the file's own name; none for "name" or ".hidden".
    const QString file = QFileInfo(AName).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? file.mid(dot + 1).toLower() : QString();
}

// For example, 13 files give their first ten names, then "… (+3)".
QString Names(const QStringList& AFiles)
{
    QStringList names;
    for (const QString& file : AFiles)
        names << QFileInfo(file).fileName();
    // A long list is cut, so that the message still fits on the screen.
    if (names.size() > 10) {
        const qsizetype more = names.size() - 10;
        names = names.mid(0, 10);
        names << QStringLiteral("… (+%1)").arg(more);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

const QStringList& TZelFileDrop::ImageExtensions()
{
    // The list is built on the first call only, as a function-local static; later plugins are not
    // picked up.
    static const QStringList list = [] {
        // The engine's own decoders, then whatever the Qt image plugins of this installation read. Metafiles have no
        // reader (the codec refuses them).
        QStringList out{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("jfif"),
                        QStringLiteral("png"),  QStringLiteral("jp2"),  QStringLiteral("j2k"), QStringLiteral("tga"),
                        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif")};
        // Qt's format names are lower-cased, SVG ones are skipped, and names already listed are
        // not added again.
        for (const QByteArray& format : QImageReader::supportedImageFormats()) {
            const QString name = QString::fromLatin1(format).toLower();
            if (name != QLatin1String("svg") && name != QLatin1String("svgz") && !out.contains(name))
                out << name;
        }
        return out;
    }();
    return list;
}

const QStringList& TZelFileDrop::RawExtensions()
{
    static const QStringList list{
        QStringLiteral("crw"), QStringLiteral("cr2"), QStringLiteral("nef"), QStringLiteral("raw"), QStringLiteral("pef"),
        QStringLiteral("raf"), QStringLiteral("x3f"), QStringLiteral("bay"), QStringLiteral("orf"), QStringLiteral("srf"),
        QStringLiteral("mrw"), QStringLiteral("dcr"), QStringLiteral("sc2"), QStringLiteral("rw2"), QStringLiteral("dng"),
        QStringLiteral("srw"), QStringLiteral("arw")};
    return list;
}

QString TZelFileDrop::OpenImageFilter()
{
    const auto patterns = [](const QStringList& AExtensions) {
        QStringList out;
        for (const QString& ext : AExtensions)
            out << QStringLiteral("*.") + ext;
        return out.join(QLatin1Char(' '));
    };
    const QStringList& images = ImageExtensions();
    // A family shows only those of its extensions that ImageExtensions holds, and it is dropped
    // when it has none. For example, without a WebP plugin there is no WebP entry.
    const auto family = [&](const QString& ACaption, const QStringList& AExtensions) {
        QStringList present;
        for (const QString& ext : AExtensions)
            if (images.contains(ext))
                present << ext;
        return present.isEmpty() ? QString() : QStringLiteral("%1 (%2)").arg(ACaption, patterns(present));
    };
    // The first entry also lists the RAW extensions, so RAW files can be picked in the dialog;
    // Plan later refuses them with a message.
    QStringList filters{QStringLiteral("Common Graphic Files (%1)").arg(patterns(images + RawExtensions()))};
    for (const QString& entry :
         {family(QStringLiteral("JPEG"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                          QStringLiteral("jfif")}),
          family(QStringLiteral("PNG"), {QStringLiteral("png")}),
          family(QStringLiteral("TIFF"), {QStringLiteral("tif"), QStringLiteral("tiff")}),
          family(QStringLiteral("GIF"), {QStringLiteral("gif")}),
          family(QStringLiteral("Windows Bitmap"), {QStringLiteral("bmp")}),
          family(QStringLiteral("JPEG 2000"), {QStringLiteral("jp2"), QStringLiteral("j2k")}),
          family(QStringLiteral("HEIF"), {QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif")}),
          family(QStringLiteral("WebP"), {QStringLiteral("webp")}),
          family(QStringLiteral("Targa"), {QStringLiteral("tga")}),
          family(QStringLiteral("Icons"), {QStringLiteral("ico"), QStringLiteral("cur")})})
        if (!entry.isEmpty())
            filters << entry;
    filters << QStringLiteral("Camera RAW (%1)").arg(patterns(RawExtensions()));
    return filters.join(QStringLiteral(";;"));
}

// Only the name is judged, never the content; Plan reads the header later.
bool TZelFileDrop::IsImageFile(const QString& AName)
{
    const QString suffix = Suffix(AName);
    return !suffix.isEmpty() && ImageExtensions().contains(suffix);
}

bool TZelFileDrop::IsRawFile(const QString& AName)
{
    const QString suffix = Suffix(AName);
    return !suffix.isEmpty() && RawExtensions().contains(suffix);
}

bool TZelFileDrop::IsProjectFile(const QString& AName)
{
    const QString suffix = Suffix(AName);
    return suffix == QLatin1String("zpj") || suffix == QLatin1String("ztm");
}

// The placeholder counts both as its bare name and as resolved in the base folder, with case
// ignored.
bool TZelFileDrop::IsEmptySlot(const TGR32_PictureLayer& ALayer)
{
    const QString& name = ALayer.Picture().Name();
    const QString& blank = TGR32_Bitmap::ImageBlank;
    return name.compare(blank, Qt::CaseInsensitive) == 0 ||
           name.compare(TManagerFolder::Global().ResolveResourceName(blank, mffBase), Qt::CaseInsensitive) == 0;
}

bool TZelFileDrop::IsTemplateSlot(const TGR32_PictureLayer& ALayer)
{
    return IsEmptySlot(ALayer) && (ALayer.MaskEnable() || ALayer.Frame().Enable());
}

// Non-local URLs, and URLs whose local path is empty, are dropped; null data gives an empty list.
QStringList TZelFileDrop::LocalFiles(const QMimeData* AData)
{
    QStringList files;
    if (!AData || !AData->hasUrls())
        return files;
    for (const QUrl& url : AData->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

TZelFileDrop::TPlan TZelFileDrop::Plan(const QStringList& AFiles, TGR32_CoreLayer* AHit)
{
    TPlan plan;
    // Folders give the files directly inside them (not their sub-folders), in name order.
    QStringList candidates;
    for (const QString& name : AFiles) {
        const QFileInfo info(name);
        // Only one level is read: sub-folders and unreadable entries inside a folder are skipped.
        if (info.isDir()) {
            const QFileInfoList inside =
                QDir(name).entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo& file : inside)
                candidates << file.absoluteFilePath();
        } else {
            candidates << name;
        }
    }
    QStringList images;
    for (const QString& name : candidates) {
        // RAW is tested first, so an extension in both lists counts as RAW. Other files are
        // ignored silently, and of several project files only the first regular file is kept.
        if (IsRawFile(name))
            plan.Raw << name;
        else if (IsImageFile(name))
            images << name;
        else if (IsProjectFile(name) && plan.ProjectFile.isEmpty() && QFileInfo(name).isFile())
            plan.ProjectFile = name;
    }
    auto* target = dynamic_cast<TGR32_PictureLayer*>(AHit);
    if (target && target->Lock())
        target = nullptr; // a locked photo is no target: the files go beside it
    // Only the first usable image can replace a photo; otherwise every image up to the cap is taken. Each is read up
    // to its header, so a file that is no image is refused here, before anything changes.
    for (const QString& name : images) {
        // With a target, once one file is accepted the rest are skipped without counting. Without
        // one, each image past MaxFiles adds to LeftOut. Unreadable files never fill the cap: with
        // 302 images, two of them unreadable, 300 are taken and nothing is left out.
        if (target ? !plan.Files.isEmpty() : plan.Files.size() >= MaxFiles) {
            if (!target)
                ++plan.LeftOut;
            continue;
        }
        if (!QFileInfo(name).isFile() || TZelImageCodec::ReadSize(name).isEmpty())
            plan.Unreadable << name;
        else
            plan.Files << name;
    }
    // Images win over a project file. A project opens only when nothing was refused, and otherwise
    // the action stays daNone. Target stays null for daAdd.
    if (!plan.Files.isEmpty()) {
        plan.Action = target ? daReplace : daAdd;
        plan.Target = target;
    } else if (!plan.ProjectFile.isEmpty() && plan.Raw.isEmpty() && plan.Unreadable.isEmpty()) {
        plan.Action = daOpenProject;
    }
    return plan;
}

// Each kind of refusal is one paragraph of catalogue text with its placeholders filled, separated
// by a blank line.
QString TZelFileDrop::Report(const TPlan& APlan)
{
    QStringList lines;
    if (!APlan.Raw.isEmpty())
        lines << TMessageCatalog::Text(QStringLiteral("LANG_RAW_NOT_SUPPORTED"))
                     .replace(QStringLiteral("$Files$"), Names(APlan.Raw));
    if (!APlan.Unreadable.isEmpty())
        lines << TMessageCatalog::Text(QStringLiteral("LANG_IMAGES_UNREADABLE"))
                     .replace(QStringLiteral("$Files$"), Names(APlan.Unreadable));
    if (APlan.LeftOut > 0)
        lines << TMessageCatalog::Text(QStringLiteral("LANG_IMAGES_TOO_MANY"))
                     .replace(QStringLiteral("$Count$"), QString::number(MaxFiles))
                     .replace(QStringLiteral("$Rest$"), QString::number(APlan.LeftOut));
    return lines.join(QStringLiteral("\n\n"));
}

TGR32_CoreLayer* TZelFileDrop::HitLayer(TGR32_CorePage& APage, QPointF ACanvas)
{
    // The viewport point goes to DoHitTest unconverted, rounded by RoundIntClamped with the bound
    // 1 << 24.
    const int x = RoundIntClamped(ACanvas.x(), 1 << 24), y = RoundIntClamped(ACanvas.y(), 1 << 24);
    const TGR32_LayerCollection& layers = APage.Layers();
    // The walk goes from the last item to the first, so later items are taken as lying above
    // earlier ones. Deleted and hidden layers are skipped.
    for (int i = layers.Count() - 1; i >= 0; --i) {
        TGR32_CoreLayer* layer = layers.Items(i);
        if (!layer->Deleted() && layer->Visible() && layer->DoHitTest(x, y))
            return layer;
    }
    return nullptr;
}

TGR32_PictureLayer* TZelFileDrop::DropTarget(TGR32_CorePage& APage, QPointF ACanvas)
{
    const int x = RoundIntClamped(ACanvas.x(), 1 << 24), y = RoundIntClamped(ACanvas.y(), 1 << 24);
    const TGR32_LayerCollection& layers = APage.Layers();
    for (int i = layers.Count() - 1; i >= 0; --i) {
        // Unlike HitLayer, a layer of any other class on top is passed over, so an unlocked photo
        // under a text layer is still found.
        auto* layer = dynamic_cast<TGR32_PictureLayer*>(layers.Items(i));
        if (layer && !layer->Deleted() && layer->Visible() && !layer->Lock() && layer->DoHitTest(x, y))
            return layer;
    }
    return nullptr;
}

QPoint TZelFileDrop::PagePoint(const TGR32_CorePage& APage, QPointF ACanvas)
{
    TFloatPoint scale, shift;
    APage.LayerViewport(scale, shift);
    // This inverts canvas = page × scale + shift; for example, scale 0.5 and shift 100 turn canvas
    // 300 into page 400. A zero scale gives 0 instead of dividing by zero.
    const double x = scale.X != 0 ? (ACanvas.x() - shift.X) / scale.X : 0;
    const double y = scale.Y != 0 ? (ACanvas.y() - shift.Y) / scale.Y : 0;
    return {RoundIntClamped(x, 1 << 24), RoundIntClamped(y, 1 << 24)};
}

std::vector<TGR32_PictureLayer*> TZelFileDrop::Apply(TGR32_CoreProject& AProject, TGR32_CorePage& APage,
                                                     const TPlan& APlan, const QPoint* AAt)
{
    std::vector<TGR32_PictureLayer*> layers;
    // daNone, daOpenProject, or a plan without files changes nothing and returns an empty list.
    if (APlan.Files.isEmpty() || (APlan.Action != daReplace && APlan.Action != daAdd))
        return layers;
    AProject.BeginUpdate();
    // The page is drawn by the view's next paint, not here: the new photos' pictures may first be decoded on the
    // loading pool (a render here would decode them one after another on this thread).
    const auto update = qScopeGuard([&AProject] { AProject.EndUpdate(true); });
    // Closed as not done when a step throws: the history takes back what the step had done so far.
    TGR32_HistoryChange change(AProject.History());
    // daReplace with a null Target falls through to adding new photos.
    if (APlan.Action == daReplace && APlan.Target) {
        APlan.Target->Picture().SetName(APlan.Files.first());
        layers.push_back(APlan.Target);
    } else {
        // The same x, y is passed to LocationDefault for every file.
        int x = AAt ? AAt->x() : APage.Width() / 2;
        int y = AAt ? AAt->y() : APage.Height() / 2;
        for (const QString& file : APlan.Files) {
            auto* layer = new TGR32_PictureLayer(&APage.Layers());
            layer->Picture().SetName(file);
            layer->LocationDefault(x, y);
            layers.push_back(layer);
        }
        // The list is not empty here, because Files was checked at the top.
        APage.SetActiveLayer(layers.back());
    }
    // Only after Commit does the history keep the change.
    change.Commit();
    return layers;
}

bool TZelFileDrop::NewUserFile(const QString& ASub, const QString& ABase, const QString& AExt, QFile& AFile,
                               QString* AError)
{
    const auto fail = [AError](const QString& AWhy) {
        if (AError)
            *AError = AWhy;
        return false;
    };
    // Only the first user data root is used; with none, nothing is made.
    const QStringList roots = TManagerFolder::Global().AdvanceFolder();
    if (roots.isEmpty())
        return fail(QStringLiteral("no user data folder"));
    const QDir folder(QDir(roots.first()).filePath(ASub));
    if (!QDir().mkpath(folder.path()))
        return fail(QStringLiteral("cannot make %1").arg(folder.path()));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString ext = AExt.isEmpty() ? QString() : QStringLiteral(".") + AExt;
    for (int n = 1; n < 10000; ++n) {
        // Names follow the pattern "Picture <stamp>.png", then "Picture <stamp> (2).png" and so
        // on; up to 9999 names are tried.
        AFile.setFileName(folder.filePath(n == 1 ? QStringLiteral("%1 %2%3").arg(ABase, stamp, ext)
                                                 : QStringLiteral("%1 %2 (%3)%4").arg(ABase, stamp).arg(n).arg(ext)));
        // NewOnly: a name taken meanwhile (by another copy of the program too) is never written over.
        if (AFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // A failed open on a name that now exists means it was taken, so the next number is tried.
        // Any other failure ends the search with the file's error text.
        if (AFile.exists())
            continue;
        return fail(AFile.errorString());
    }
    return fail(QStringLiteral("no free name in %1").arg(folder.path()));
}

QString TZelFileDrop::SaveImage(const QImage& AImage, QString* AError)
{
    if (AImage.isNull()) {
        if (AError)
            *AError = QStringLiteral("no image");
        return QString();
    }
    QFile file;
    if (!NewUserFile(QStringLiteral("Pictures"), QStringLiteral("Picture"), QStringLiteral("png"), file, AError))
        return QString();
    QImageWriter writer(&file, "png");
    // Images with alpha are written as ARGB32 so the transparency is kept; others as RGB32.
    const bool ok = writer.write(AImage.hasAlphaChannel() ? AImage.convertToFormat(QImage::Format_ARGB32)
                                                          : AImage.convertToFormat(QImage::Format_RGB32));
    file.close();
    // A failed write removes the partly written file, so no broken PNG stays behind.
    if (!ok) {
        file.remove();
        if (AError)
            *AError = writer.errorString();
        return QString();
    }
    return file.fileName();
}
