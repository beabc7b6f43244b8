/*
 * Replays stored fuzz inputs through the tag-tree readers and the archive reader. Each input must
 * either load and survive a round trip unchanged, or fail without leaving partial results. Corpus
 * supplies one reader's files in sorted order, and Read hands each file's bytes to the readers.
 */
#include "TZelArchive.h"
#include "TZelSon.h"
#include "TZelSonText.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Replays the fuzzing seeds and every input the fuzzers ever found troublesome (tests/data/fuzz/<reader>/).

namespace {
// Sorting fixes the replay order, which QDirIterator does not guarantee, so a failure repeats on
// the same input every run.
QStringList Corpus(const QString& AReader)
{
    QStringList files;
    QDirIterator it(FixtureDir() + QStringLiteral("/fuzz/") + AReader, QDir::Files);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}
QByteArray Read(const QString& APath)
{
    QFile f(APath);
    // A file that cannot be opened is replayed as empty input rather than stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(FuzzCorpus, TagTreeReadersSurviveEveryInput)
{
    const QStringList files = Corpus(QStringLiteral("son"));
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray bytes = Read(file);
        TZelSon son;
        // Whatever the binary reader accepts must save and reload into an equal tree; a rejected
        // input must leave the root with no children.
        if (son.LoadFromData(bytes)) {
            TZelSon again;
            ASSERT_TRUE(again.LoadFromData(son.SaveToData()));
            EXPECT_TRUE(again.Root()->IsEqual(*son.Root()));
        } else {
            EXPECT_EQ(son.Root()->Count(), 0);
        }
        TZelSon text;
        // The same bytes are decoded as UTF-8 for the text form, and only text that parses is
        // round-tripped.
        if (TZelSonText::FromText(QString::fromUtf8(bytes), text)) {
            TZelSon again;
            ASSERT_TRUE(TZelSonText::FromText(TZelSonText::ToText(*text.Root()), again));
            EXPECT_TRUE(again.Root()->IsEqual(*text.Root()));
        }
    }
}

TEST(FuzzCorpus, ArchiveReaderSurvivesEveryInput)
{
    const QStringList files = Corpus(QStringLiteral("archive"));
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target"));
        TZelArchive archive;
        // A failed unpack must report no entries.
        if (!archive.Decompress(file, target)) {
            EXPECT_TRUE(archive.Entries().empty());
        }
        // Afterwards the temporary folder may list only target, so no input writes anything beside
        // it.
        const QStringList beside = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(beside, QStringList{QStringLiteral("target")});
    }
}
