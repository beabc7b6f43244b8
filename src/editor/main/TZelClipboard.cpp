#include "TZelClipboard.h"

#include "TBitmap32.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TZelFileDrop.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "TGR32_UsesFile.h"
#include "TManagerFolder.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>

namespace {

QClipboard* System()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

void RenameFiles(TZelSonTag* ATag, const QHash<QString, QString>& ANames)
{
    for (TZelSonTag* tag = ATag->FirstTag(); tag; tag = tag->Next()) {
        if (tag->Name() == QLatin1String("Name") && ANames.contains(tag->Value()))
            tag->SetValue(ANames.value(tag->Value()));
        RenameFiles(tag, ANames);
    }
}

// The files of ASource that would not outlive its project (those unpacked into the project's temporary folder, and
// photos anywhere on the disk, which the tags name by the member they will have in the saved project) are copied
// into the user's "Clipboard" folder, and ATags name those copies instead.
void KeepFiles(const TGR32_CoreLayer& ASource, TZelSonTag* ATags)
{
    const TManagerFolder& folders = TManagerFolder::Global();
    TGR32_UsesFileList uses;
    ASource.GetUsesFile(uses);
    QHash<QString, QString> renamed;
    for (const TGR32_UsesFile& use : uses) {
        if (use.Path.isEmpty() || use.Name.isEmpty() || renamed.contains(use.Name) ||
            folders.CheckPath(use.Path, mffAdvance) || folders.CheckPath(use.Path, mffBase) ||
            !QFileInfo(use.Path).isFile())
            continue;
        QFile source(use.Path);
        QFile target;
        if (!source.open(QIODevice::ReadOnly) ||
            !TZelFileDrop::NewUserFile(QStringLiteral("Clipboard"), QFileInfo(use.Path).completeBaseName(),
                                       QFileInfo(use.Path).suffix(), target))
            continue;
        bool ok = true;
        while (ok && !source.atEnd()) {
            const QByteArray chunk = source.read(1 << 20);
            ok = !chunk.isEmpty() && target.write(chunk) == chunk.size();
        }
        target.close();
        if (!ok) {
            target.remove();
            continue;
        }
        renamed.insert(use.Name, QDir::fromNativeSeparators(folders.PathExpand(target.fileName(), mffAdvance)));
    }
    if (!renamed.isEmpty())
        RenameFiles(ATags, renamed);
}

// A new layer of ASource's class in ACollection holding everything ASource's tags hold, recorded by the history of
// the collection's page only as its creation. With AKeepFiles the files of the copy are made to outlive ASource's
// project.
TGR32_CoreLayer* CopyLayer(const TGR32_CoreLayer& ASource, TGR32_LayerCollection& ACollection, bool AKeepFiles = false)
{
    TZelSon son;
    ASource.SaveSonTags(son.Root());
    if (AKeepFiles)
        KeepFiles(ASource, son.Root());
    TGR32_CoreLayer* layer = TGR32_CoreLayer::CreateByName(ASource.ClassName(), &ACollection);
    if (!layer)
        return nullptr;
    TGR32_HistoryPause pause(ACollection.History());
    layer->LoadSonTags(son.Root());
    return layer;
}

} // namespace

TGR32_CoreLayer* TZelClipboard::CopyLayer(const TGR32_CoreLayer& ASource, TGR32_LayerCollection& ACollection,
                                          bool AKeepFiles)
{
    return ::CopyLayer(ASource, ACollection, AKeepFiles);
}

TZelClipboard::TZelClipboard(QObject* AParent) : QObject(AParent)
{
    if (QClipboard* clipboard = System())
        connect(clipboard, &QClipboard::dataChanged, this, &TZelClipboard::SystemChanged);
}

TZelClipboard::~TZelClipboard() = default;

bool TZelClipboard::Store(const TGR32_CoreLayer& ALayer, bool ASystem)
{
    // A collection of no page: no history, no project, nothing of the page the layer came from.
    auto collection = std::make_unique<TGR32_LayerCollection>(nullptr);
    TGR32_CoreLayer* copy = CopyLayer(ALayer, *collection, true);
    if (!copy)
        return false;
    FCollection = std::move(collection);
    FLayer = copy;
    FLocation = ALayer.Location();
    if (ASystem)
        if (QClipboard* clipboard = System()) {
            const QImage picture = LayerPicture(ALayer);
            if (!picture.isNull()) {
                auto* data = new QMimeData;
                data->setImageData(picture);
                FOwnData = data;
                clipboard->setMimeData(data);
            }
        }
    // Our own copy is the newest now, whether or not a picture went to the system clipboard.
    FSystemNewer = false;
    return true;
}

TGR32_CoreLayer* TZelClipboard::PasteInto(TGR32_CorePage& APage) const
{
    if (!FLayer)
        return nullptr;
    TGR32_CoreLayer* layer = CopyLayer(*FLayer, APage.Layers());
    if (!layer)
        return nullptr;
    // Always from the stored copy, so that repeated pastes land on the same spot.
    const float dx = float(APage.Width()) / 20, dy = float(APage.Height()) / 20;
    TGR32_HistoryPause pause(APage.Layers().History());
    const bool locked = layer->Lock();
    layer->SetLock(false);
    layer->SetLocation({FLocation.Left + dx, FLocation.Top + dy, FLocation.Right + dx, FLocation.Bottom + dy});
    layer->SetLock(locked);
    return layer;
}

void TZelClipboard::SystemChanged()
{
    QClipboard* clipboard = System();
    if (clipboard && clipboard->mimeData() != FOwnData.data())
        FSystemNewer = true;
}

bool TZelClipboard::SystemIsNewer() const
{
    QClipboard* clipboard = System();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return false;
    // Nothing came after our last copy: the layer copy is what pastes.
    if (FLayer && !FSystemNewer)
        return false;
    return data->hasImage() || !SystemFiles().isEmpty();
}

QImage TZelClipboard::SystemImage()
{
    QClipboard* clipboard = System();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasImage())
        return QImage();
    return qvariant_cast<QImage>(data->imageData());
}

QStringList TZelClipboard::SystemFiles()
{
    QClipboard* clipboard = System();
    QStringList files;
    for (const QString& file : TZelFileDrop::LocalFiles(clipboard ? clipboard->mimeData() : nullptr))
        if (TZelFileDrop::IsImageFile(file) || TZelFileDrop::IsRawFile(file))
            files << file;
    return files;
}

QImage TZelClipboard::LayerPicture(const TGR32_CoreLayer& ALayer)
{
    const TGR32_Bitmap& bitmap = ALayer.Bitmap();
    if (bitmap.Empty() || bitmap.Width() <= 0 || bitmap.Height() <= 0)
        return QImage();
    // The cached picture is at the zoom it is shown at: brought to the layer's turned bounds on the page.
    const TFloatRect bounds = ALayer.GetLocationRotate();
    const int w = std::max(1, int(std::lround(std::fabs(bounds.Width()))));
    const int h = std::max(1, int(std::lround(std::fabs(bounds.Height()))));
    QImage image = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(w, h))
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
