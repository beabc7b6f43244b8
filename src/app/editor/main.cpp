#include "TGR32_PageFormat.h"
#include "TGR32_TextFonts.h"
#include "TManagerFolder.h"
#include "TWPlimsorMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QScreen>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlane"));
    QCoreApplication::setApplicationName(QStringLiteral("Plimsor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLIMSOR_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // Resource names resolve against the installation's "Data" folder and the user's data folder.
    TManagerFolder::Global().SetDefaultRoots();
    // Pages are designed at a size derived from the screen the editor runs on.
    TGR32_PageFormat::SetScreenSizeProvider([] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->size() : QSize(1920, 1080);
    });

    // The fonts shipped in "Data/Fonts" (and the families that stand in for common Windows fonts).
    TGR32_TextFonts::RegisterDataFonts();

    TWPlimsorMain window;
    window.InitThemes();
    window.show();
    // The first argument that names an existing file is the project to open, once the window is on screen.
    QString fileName;
    for (const QString& argument : app.arguments().mid(1))
        if (QFileInfo(argument).isFile()) {
            fileName = argument;
            break;
        }
    if (!fileName.isEmpty())
        QTimer::singleShot(0, &window, [&window, fileName] { window.OpenProject(fileName); });
    const int result = app.exec();
    TGR32_TextFonts::UnregisterAll();
    return result;
}
