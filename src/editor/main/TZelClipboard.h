#pragma once

#include "ZelGeometry.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <memory>

class QMimeData;
class TGR32_CoreLayer;
class TGR32_CorePage;
class TGR32_LayerCollection;
class TZelSonTag;
class TZelSon;

// The layer clipboard of the main window, and its bridge to the system clipboard.
//
// The copy is a layer of the copied layer's class that belongs to no page (its own collection without history),
// made from the layer's tags: everything the project file keeps of a layer is copied, pictures included, and
// nothing points into the page it came from, so pasting still works after that page (or the whole project) is
// gone. A new copy replaces the old one only once it exists.
//
// Cut and copy also put the layer's rendered picture on the system clipboard, so that other programs can paste
// it. Whatever was set last wins on paste: the layer copy, or an image or image files another program put on the
// system clipboard afterwards.
class TZelClipboard : public QObject
{
    Q_OBJECT
public:
    explicit TZelClipboard(QObject* AParent = nullptr);
    ~TZelClipboard() override;

    // The stored copy, or null.
    TGR32_CoreLayer* Layer() const { return FLayer; }
    // The copied layer's location in its page's pixels when it was copied.
    const TFloatRect& Location() const { return FLocation; }
    // Stores a copy of ALayer (the old copy is freed once the new one exists); with ASystem also puts its picture on
    // the system clipboard. False when the layer's class cannot be made.
    bool Store(const TGR32_CoreLayer& ALayer, bool ASystem = true);
    // A new layer on APage made from the stored copy, moved right and down by a twentieth of the page from where
    // the copy was taken (a locked copy keeps its lock), on top of the page; null without a copy. Records its own
    // steps into the page's history (run it inside one history change).
    TGR32_CoreLayer* PasteInto(TGR32_CorePage& APage) const;

    // The system clipboard was changed by someone else after our last copy, and holds an image or local files.
    bool SystemIsNewer() const;
    // What the system clipboard holds for a paste: its image (null when none) and its local files.
    static QImage SystemImage();
    static QStringList SystemFiles();
    // Paste is possible: a stored copy, or something newer on the system clipboard.
    bool CanPaste() const { return FLayer || SystemIsNewer(); }

    // The picture of ALayer as shown, at its size on the page (rotation included, transparent around it); null when
    // the layer has not been drawn.
    static QImage LayerPicture(const TGR32_CoreLayer& ALayer);

    // A new layer of ASource's class in ACollection holding everything ASource's tags hold (pictures, masks, frames,
    // texts and shapes included), recorded by the collection's history only as its creation. With AKeepFiles the
    // copy's files are made to outlive ASource's project. Null when the class cannot be made.
    static TGR32_CoreLayer* CopyLayer(const TGR32_CoreLayer& ASource, TGR32_LayerCollection& ACollection,
                                      bool AKeepFiles = false);

private:
    void SystemChanged();

    std::unique_ptr<TGR32_LayerCollection> FCollection;
    TGR32_CoreLayer* FLayer = nullptr; // owned by FCollection
    TFloatRect FLocation;
    // The data we put on the system clipboard last; the clipboard owns it.
    QPointer<QMimeData> FOwnData;
    bool FSystemNewer = false;
};
