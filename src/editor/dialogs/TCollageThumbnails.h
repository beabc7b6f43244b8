#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

// Thumbnails of photos and template pictures for the collage dialog's lists, decoded away from the window's thread:
// a camera photo takes a good part of a second to decode even at a reduced scale, and a folder brings dozens.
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

    // Decodes AFile to at most Size() (proportions kept) and announces it.
    void Request(const QString& AFile);
    // Waits until every request so far is announced (events processed meanwhile); for tests and the look tool.
    bool WaitForDone(int ATimeoutMs = 30000);
    int Pending() const { return FPending; }
    QSize Size() const { return FSize; }

    // The decode itself (any thread): a null image and the reason for a file that is no readable picture.
    static QImage Make(const QString& AFile, QSize ASize, QString* AError = nullptr);

    // A list of thumbnails of this object's size captioned below, flowing with the list's width: a new list named
    // AName in AParent.
    QListWidget* NewList(QWidget* AParent, const QString& AName) const;

signals:
    // AImage is null when the file could not be read; AError then says why.
    void Ready(const QString& AFile, const QImage& AImage, const QString& AError);

private:
    QSize FSize;
    int FPending = 0;
    QThreadPool FPool;
};
