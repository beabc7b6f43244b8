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
    QString none;
    return Make(AFile, ASize, none, AError);
}

QImage TCollageThumbnails::Make(const QString& AFile, QSize ASize, QString& AStandIn, QString* AError)
{
    // A JPEG is decoded at the largest reduction still at least the size wanted.
    const QSize wanted = AStandIn.isEmpty() ? ASize : QSize(StandInSide, StandInSide);
    TZelImageDecoded decoded = TZelImageCodec::Decode(AFile, wanted);
    if (decoded.Image.isNull()) {
        if (AError)
            *AError = decoded.Error.isEmpty() ? QStringLiteral("not a picture") : decoded.Error;
        AStandIn.clear();
        return {};
    }
    if (!AStandIn.isEmpty()) {
        QImage standIn = decoded.Image;
        if (standIn.width() > StandInSide || standIn.height() > StandInSide)
            standIn = standIn.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Photos with transparency keep it (PNG); the others are small JPEGs.
        if (decoded.HasAlpha)
            AStandIn.replace(AStandIn.size() - 4, 4, QStringLiteral(".png"));
        TZelJpegProps props;
        props.Compress = 92;
        const QImage small =
            standIn.scaled(SmallStandInSide, SmallStandInSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!TZelImageCodec::Encode(standIn, decoded.HasAlpha, AStandIn, props) ||
            !TZelImageCodec::Encode(small, decoded.HasAlpha, SmallStandIn(AStandIn), props))
            AStandIn.clear();
        return standIn.scaled(ASize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return decoded.Image.scaled(ASize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString TCollageThumbnails::SmallStandIn(const QString& AStandIn)
{
    const int dot = AStandIn.lastIndexOf(QLatin1Char('.'));
    return AStandIn.left(dot) + QStringLiteral("-small") + AStandIn.mid(dot);
}

void TCollageThumbnails::Request(const QString& AFile)
{
    ++FPending;
    const QSize size = FSize;
    const QString standIn =
        FStandInFolder.isEmpty() ? QString() : FStandInFolder + QStringLiteral("/%1.jpg").arg(++FStandIns);
    FPool.start([this, AFile, size, standIn] {
        QString error, written = standIn;
        const QImage image = Make(AFile, size, written, &error);
        // Queued to the window's thread; dropped if this object is gone by then (the destructor waits for the pool,
        // so the object is alive while this line runs).
        QMetaObject::invokeMethod(
            this,
            [this, AFile, image, error, written] {
                --FPending;
                emit Ready(AFile, image, error, written);
            },
            Qt::QueuedConnection);
    });
}

bool TCollageThumbnails::WaitForDone(int ATimeoutMs)
{
    QDeadlineTimer deadline(ATimeoutMs);
    while (FPending > 0 && !deadline.hasExpired()) {
        // The user's clicks wait: a second "Далее" must not run while the first one waits here.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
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
