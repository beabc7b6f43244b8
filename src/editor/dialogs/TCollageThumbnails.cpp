#include "TCollageThumbnails.h"

#include "TZelImageCodec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QThread>

TCollageThumbnails::TCollageThumbnails(QSize ASize, QObject* AParent) : QObject(AParent), FSize(ASize)
{
    FPool.setMaxThreadCount(2);
}

TCollageThumbnails::~TCollageThumbnails()
{
    FPool.clear();
    FPool.waitForDone();
}

QImage TCollageThumbnails::Make(const QString& AFile, QSize ASize, QString* AError)
{
    // A JPEG is decoded at the largest reduction still at least the thumbnail's size.
    TZelImageDecoded decoded = TZelImageCodec::Decode(AFile, ASize);
    if (decoded.Image.isNull()) {
        if (AError)
            *AError = decoded.Error.isEmpty() ? QStringLiteral("not a picture") : decoded.Error;
        return {};
    }
    return decoded.Image.scaled(ASize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void TCollageThumbnails::Request(const QString& AFile)
{
    ++FPending;
    const QSize size = FSize;
    FPool.start([this, AFile, size] {
        QString error;
        const QImage image = Make(AFile, size, &error);
        // Queued to the window's thread; dropped if this object is gone by then (the destructor waits for the pool,
        // so the object is alive while this line runs).
        QMetaObject::invokeMethod(
            this,
            [this, AFile, image, error] {
                --FPending;
                emit Ready(AFile, image, error);
            },
            Qt::QueuedConnection);
    });
}

bool TCollageThumbnails::WaitForDone(int ATimeoutMs)
{
    QDeadlineTimer deadline(ATimeoutMs);
    while (FPending > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return FPending == 0;
}

QListWidget* TCollageThumbnails::NewList(QWidget* AParent, const QString& AName) const
{
    auto* list = new QListWidget(AParent);
    list->setObjectName(AName);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(FSize);
    // Room for the caption's two lines below the picture.
    list->setGridSize(FSize + QSize(20, 30));
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setUniformItemSizes(true);
    list->setWordWrap(true);
    return list;
}
