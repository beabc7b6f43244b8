// bench_archive_tool pack ARCHIVE FOLDER   — packs every file below FOLDER (member names relative to it)
// bench_archive_tool unpack ARCHIVE FOLDER — unpacks ARCHIVE into FOLDER
// Used by bench/archive_vs_zip.sh to time the archive layer against zip/unzip on the same files.
#include "TZelArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: bench_archive_tool pack|unpack ARCHIVE FOLDER\n");
        return 1;
    }
    TZelArchive archive;
    if (args[1] == QLatin1String("pack")) {
        const QDir root(args[3]);
        QDirIterator it(args[3], QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            archive.AddFile(path, root.relativeFilePath(path));
        }
        if (!archive.Compress(args[2])) {
            std::fprintf(stderr, "%s\n", qPrintable(archive.ErrorString()));
            return 3;
        }
        return 0;
    }
    if (args[1] == QLatin1String("unpack")) {
        if (!archive.Decompress(args[2], args[3])) {
            std::fprintf(stderr, "%s\n", qPrintable(archive.ErrorString()));
            return 2;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: bench_archive_tool pack|unpack ARCHIVE FOLDER\n");
    return 1;
}
