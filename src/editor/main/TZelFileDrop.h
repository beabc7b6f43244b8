#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

class QMimeData;
class TGR32_CoreLayer;
class TGR32_CorePage;
class TGR32_CoreProject;
class TGR32_PictureLayer;

// Which files may become photos (dropped, pasted or chosen in the open-image dialog) and what a drop on the
// editing area does with them. No widgets here: the window turns drag events into calls of these functions.
//
// A file is taken by its whole extension (case ignored): "x.JP" or a name without extension is no image. Camera RAW
// files are recognised but refused with a message until they can be developed; files whose header cannot be read
// are refused with a message naming them, before anything changes.
class TZelFileDrop
{
public:
    // The extensions (lower case, no dot) the engine's codecs decode, and the camera RAW ones.
    static const QStringList& ImageExtensions();
    static const QStringList& RawExtensions();
    // The filter of the open-image dialog: every image and RAW extension first, then one entry per family.
    static QString OpenImageFilter();
    static bool IsImageFile(const QString& AName);
    static bool IsRawFile(const QString& AName);
    static bool IsProjectFile(const QString& AName);

    // An empty photo slot: its picture is the installation's blank placeholder. A template's photo place is one
    // with its frame or mask on.
    static bool IsEmptySlot(const TGR32_PictureLayer& ALayer);
    static bool IsTemplateSlot(const TGR32_PictureLayer& ALayer);

    // At most this many files are taken from one drop, paste or dialog; the rest are reported.
    static constexpr int MaxFiles = 300;

    enum TAction { daNone, daOpenProject, daReplace, daAdd };
    struct TPlan {
        TAction Action = daNone;
        QString ProjectFile;
        // daReplace: the photo whose picture the first file replaces.
        TGR32_PictureLayer* Target = nullptr;
        // The files that become photos (daReplace: exactly one).
        QStringList Files;
        // Refused, each reported by name: RAW files, files whose header does not read.
        QStringList Raw;
        QStringList Unreadable;
        // Files beyond MaxFiles, left out.
        int LeftOut = 0;
    };
    // What dropping AFiles does on AHit (the topmost layer at the drop point, or null): a project file opens (the
    // first one, when no image is dropped with it); images replace the photo of an unlocked picture layer (the
    // first readable one) or else become new photos. Folders give the image files directly inside them.
    static TPlan Plan(const QStringList& AFiles, TGR32_CoreLayer* AHit);
    // The files a drop or the system clipboard carries: local file URLs only.
    static QStringList LocalFiles(const QMimeData* AData);
    // The message for what a plan refused or left out; empty when nothing was.
    static QString Report(const TPlan& APlan);

    // The topmost visible layer of APage at ACanvas (viewport pixels), and the topmost picture layer there that is
    // not locked: the layer a drop would replace.
    static TGR32_CoreLayer* HitLayer(TGR32_CorePage& APage, QPointF ACanvas);
    static TGR32_PictureLayer* DropTarget(TGR32_CorePage& APage, QPointF ACanvas);
    // ACanvas in the page's pixels (rounded).
    static QPoint PagePoint(const TGR32_CorePage& APage, QPointF ACanvas);

    // Carries out APlan on APage as one step of the history: the replaced photo, or the new photos (placed from
    // AAt on by LocationDefault, each next one moved by a twentieth of the page; the page's centre when AAt is
    // null). The last new photo becomes the active layer. Returns the layers changed or made.
    static std::vector<TGR32_PictureLayer*> Apply(TGR32_CoreProject& AProject, TGR32_CorePage& APage,
                                                  const TPlan& APlan, const QPoint* AAt = nullptr);

    // Writes AImage (with its alpha) as a new PNG file in the user's "Pictures" data folder, never over an existing
    // file; the file's name, or empty (AError says why).
    static QString SaveImage(const QImage& AImage, QString* AError = nullptr);
    // Opens AFile as a new file (never an existing one) named after ABase with the extension AExt in the
    // sub-folder ASub of the user's data folder (made on demand). False (AError says why) when none could be made.
    static bool NewUserFile(const QString& ASub, const QString& ABase, const QString& AExt, class QFile& AFile,
                            QString* AError = nullptr);
};
