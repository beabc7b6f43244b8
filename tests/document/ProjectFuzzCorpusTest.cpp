#include "DocumentFixture.h"

#include "TGR32_PageCollection.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

// Replays the seeds of the project-document fuzzer and every input it ever found troublesome
// (tests/data/fuzz/project/): each is refused cleanly or read, saved again and painted.
TEST(ProjectFuzzCorpus, EveryInputIsRefusedOrReadSavedAndPainted)
{
    TDataFolders folders;
    QStringList files;
    QDirIterator it(FixtureDir() + QStringLiteral("/fuzz/project"), QDir::Files);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    ASSERT_FALSE(files.isEmpty());
    QTemporaryDir dir;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString name = dir.filePath(QStringLiteral("Project.son"));
        QFile::remove(name);
        ASSERT_TRUE(QFile::copy(file, name));
        TGR32_CoreProject project;
        if (!project.LoadSon(name)) {
            EXPECT_EQ(project.Pages().Count(), 0);
            continue;
        }
        EXPECT_TRUE(project.SaveSon(dir.filePath(QStringLiteral("Again.son"))));
        if (TGR32_CorePage* page = project.ActivePage()) {
            TBitmap32 thumbnail;
            page->GetThumbnail(thumbnail, QSize(48, 48), pptDesigned);
            EXPECT_FALSE(thumbnail.Empty());
        }
    }
}
