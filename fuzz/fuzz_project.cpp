// Feeds arbitrary bytes as the "Project.son" of a project: reading it must fail cleanly or give a project that
// saves and paints (at design size, into a small thumbnail), never crash or hang.
#include "TBitmap32.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_PageCollection.h"
#include "TGR32_TextFonts.h"
#include "TManagerFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* AArgc, char*** AArgv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made once and never destroyed: the fuzzer ends the process with exit(), after Qt's thread storage is gone.
    new QGuiApplication(*AArgc, *AArgv);
    TManagerFolder::Global().SetBaseFolder({QCoreApplication::applicationDirPath() + QStringLiteral("/Data")});
    TGR32_TextFonts::RegisterDataFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Project.son"));
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(AData), qint64(ASize));
    }
    TGR32_CoreProject project;
    if (!project.LoadSon(name)) {
        if (project.Pages().Count() != 0)
            std::abort(); // a refused document leaves an empty project
        return 0;
    }
    project.SaveSon(dir.filePath(QStringLiteral("Again.son")));
    if (TGR32_CorePage* page = project.ActivePage()) {
        TBitmap32 thumbnail;
        page->GetThumbnail(thumbnail, QSize(48, 48), pptDesigned);
    }
    return 0;
}
