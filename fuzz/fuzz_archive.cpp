// Feeds arbitrary bytes as a ZIP archive to the unpacker. It must fail cleanly on damage, never write outside the
// target folder, and never crash or hang.
#include "TZelArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    static QTemporaryDir dir;
    const QString zipFile = dir.filePath(QStringLiteral("input.zip"));
    const QString target = dir.filePath(QStringLiteral("sandbox/target"));
    {
        QFile f(zipFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(AData), qint64(ASize));
    }
    TZelArchive archive;
    const bool ok = archive.Decompress(zipFile, target);
    // Nothing may appear in the sandbox beside the target folder.
    QDirIterator it(dir.filePath(QStringLiteral("sandbox")), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext())
        if (QFileInfo(it.next()).fileName() != QLatin1String("target"))
            std::abort();
    if (!ok && !archive.Entries().empty())
        std::abort();
    QDir(target).removeRecursively();
    return 0;
}
