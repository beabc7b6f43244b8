#include "TZelShapeFiles.h"

#include "TGR32_Bitmap.h"
#include "TGR32_Shape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace {

// Enough for any burst of saves; a folder that still has no free name then is not one to write into.
constexpr int MaxNameTries = 100000;

bool AnyExists(const QString& ABase)
{
    for (const char* ext : {".son", ".jpg", ".texture"})
        if (QFileInfo::exists(ABase + QLatin1String(ext)))
            return true;
    return false;
}

bool WriteJpeg(const QImage& APicture, const QString& AFile)
{
    QSaveFile file(AFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // JPEG has no alpha: what is transparent shows white, as on the catalogue's light thumbnails.
    QImage opaque(APicture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, APicture);
    }
    QImageWriter writer(&file, "jpg");
    writer.setQuality(90);
    return writer.write(opaque) && file.commit();
}

} // namespace

QString TZelShapeFiles::TimeName(const QDateTime& ATime)
{
    return ATime.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

TZelShapeFiles::TResult TZelShapeFiles::SaveNewShape(TGR32_Shape& AShape, const QImage& APicture, const QString& APath,
                                                     const QDateTime& ANow)
{
    TResult result;
    const QString folder = QFileInfo(APath + QLatin1Char('x')).absolutePath();
    if (APath.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        result.FailedFile = QDir::toNativeSeparators(folder);
        return result;
    }
    QDateTime time = ANow;
    QString base = APath + TimeName(time);
    for (int i = 0; AnyExists(base); ++i) {
        if (i == MaxNameTries) {
            result.FailedFile = QDir::toNativeSeparators(base + QStringLiteral(".son"));
            return result;
        }
        time = time.addMSecs(1);
        base = APath + TimeName(time);
    }
    const QString son = base + QStringLiteral(".son"), jpg = base + QStringLiteral(".jpg"),
                  texture = base + QStringLiteral(".texture");
    const QString textureBefore = AShape.FillTexture()->Name();
    const bool sonOk = AShape.SaveSon(son);
    if (!sonOk || !WriteJpeg(APicture, jpg)) {
        QFile::remove(son);
        QFile::remove(jpg);
        QFile::remove(texture);
        // The shape goes on using the texture it had, not the copy that was just taken away.
        AShape.FillTexture()->SetName(textureBefore);
        result.FailedFile = QDir::toNativeSeparators(sonOk ? jpg : son);
        return result;
    }
    result.Ok = true;
    result.BaseName = base;
    return result;
}
