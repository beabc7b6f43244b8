#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

// Thumbnails of photos and template pictures for the collage dialog's lists, decoded away from the window's thread:
// a camera photo takes a good part of a second to decode even at a reduced scale, and a folder brings dozens.
//
// With a stand-in folder, the same decode also writes two stand-ins of each photo there: the photo at most
// StandInSide pixels a side, and at most SmallStandInSide for the small cells of mask collages, as JPEGs. The preview
// lays its photo layers out on the stand-ins, so that a new layout of a hundred places, or a border changed on them,
// decodes and scales screen-sized pictures instead of camera photos (each layer decodes its own picture).
//
// Thread rules: Request is called on the window's thread; the decode runs on the object's own pool (two threads at
// most: the machine is shared with the page's own picture loading), which reads only the file name and the size it
// was given. The result comes back by a queued call and is announced by Ready on the window's thread. The destructor
// drops the requests not yet started and waits for the running ones, so no result outlives the object.
class QListWidget;

class TCollageThumbnails : public QObject
{
    Q_OBJECT
public:
    explicit TCollageThumbnails(QSize ASize, QObject* AParent = nullptr);
    ~TCollageThumbnails() override;

    // Stand-ins of the photos requested from now on are written into AFolder (which must outlive this object).
    void SetStandInFolder(const QString& AFolder) { FStandInFolder = AFolder; }
    static constexpr int StandInSide = 1280;
    static constexpr int SmallStandInSide = 320;
    // The small stand-in written beside the stand-in AStandIn.
    static QString SmallStandIn(const QString& AStandIn);

    // Decodes AFile to at most Size() (proportions kept) and announces it.
    void Request(const QString& AFile);
    // Waits until every request so far is announced (events other than the user's input processed meanwhile).
    bool WaitForDone(int ATimeoutMs = 30000);
    int Pending() const { return FPending; }
    QSize Size() const { return FSize; }

    // The decode itself (any thread): a null image and the reason for a file that is no readable picture.
    static QImage Make(const QString& AFile, QSize ASize, QString* AError = nullptr);
    // The same, also writing the stand-in AStandIn (when not empty); AStandIn is emptied when it could not be
    // written.
    static QImage Make(const QString& AFile, QSize ASize, QString& AStandIn, QString* AError);

    // A list of thumbnails of this object's size captioned below, flowing with the list's width: a new list named
    // AName in AParent.
    QListWidget* NewList(QWidget* AParent, const QString& AName) const;

signals:
    // AImage is null when the file could not be read; AError then says why. AStandIn is the stand-in written, or
    // empty.
    void Ready(const QString& AFile, const QImage& AImage, const QString& AError, const QString& AStandIn);

private:
    QSize FSize;
    QString FStandInFolder;
    int FStandIns = 0;
    int FPending = 0;
    QThreadPool FPool;
};
