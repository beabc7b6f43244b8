#include "TCliApp.h"
#include "TManagerFolder.h"
#include "TZelAtomicFile.h"

#include <QGuiApplication>

namespace {
QtMessageHandler GDefaultHandler = nullptr;

// The offscreen platform warns about an unset XDG_RUNTIME_DIR on every start; that is noise for a headless tool.
void FilterMessages(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage)
{
    if (AMessage.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (GDefaultHandler)
        GDefaultHandler(AType, AContext, AMessage);
}
} // namespace

int main(int argc, char** argv)
{
    GDefaultHandler = qInstallMessageHandler(FilterMessages);
    // Ctrl+C or a kill while an output is written removes the partial file instead of leaving it beside the target.
    TZelAtomicFile::InstallSignalCleanup();
    // The command-line tool never shows a window: without an explicit choice it uses the offscreen platform, so it
    // runs on machines with no display at all.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlane"));
    QCoreApplication::setApplicationName(QStringLiteral("Plimsor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLIMSOR_VERSION));
    // Resource names resolve against the installation's "Data" folder and the user's data folder, as in the editor.
    TManagerFolder::Global().SetDefaultRoots();
    return TCliApp().Run(app.arguments().mid(1));
}
