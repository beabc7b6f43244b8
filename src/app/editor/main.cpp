#include "TAutosave.h"
#include "TDesktopIntegration.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_PageFormat.h"
#include "TGR32_TextFonts.h"
#include "TGR32_ZelProjectView.h"
#include "TManagerFolder.h"
#include "TPlimsorHelp.h"
#include "TPlimsorSettings.h"
#include "TSingleInstance.h"
#include "TWPlimsorMain.h"
#include "TZelMessageBox.h"
#include "TZelLog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// The first argument that names an existing file, as an absolute path (a second instance hands it on, and the
// first one runs in another folder).
QString FileArgument(const QStringList& AArguments)
{
    for (const QString& argument : AArguments)
        if (!argument.startsWith(QStringLiteral("--")) && QFileInfo(argument).isFile())
            return QFileInfo(argument).absoluteFilePath();
    return {};
}

// The user folder with what the program keeps there: the configuration files are copied from the installation on
// the first start (never over the user's copies); "TemplatesEx/User" receives the user's templates.
void PrepareUserFolder(const QString& ALanguage)
{
    TManagerFolder& folders = TManagerFolder::Global();
    const QString user = folders.AdvanceFolder().value(0);
    if (user.isEmpty() || !QDir().mkpath(user)) {
        TZelLog::Write(QStringLiteral("Start: the user folder %1 cannot be made").arg(user));
        return;
    }
    QDir().mkpath(user + QStringLiteral("TemplatesEx/User"));
    for (const QString& name :
         {ALanguage + QStringLiteral("/Preset.son"), ALanguage + QStringLiteral("/BookPreset.son"),
          QStringLiteral("Config/Projects.son"), QStringLiteral("Config/Env.son")})
        if (!folders.Synchronization(name, mffBase, mffAdvance))
            TZelLog::Write(QStringLiteral("Start: %1 not copied into the user folder").arg(name));
}

bool IsRussian(const QString& ALanguage)
{
    QString language = ALanguage;
    return language.replace(u'\\', u'/').section(u'/', -1).compare(QStringLiteral("Rus"), Qt::CaseInsensitive) == 0;
}

// After a crash: offers the recovery copies the editor left behind, newest first. An accepted copy opens as a new,
// unsaved project (the user's file is untouched until the user saves) and its files go once the project has a
// newer copy or is saved or closed; a refused one is removed. True when a copy was opened.
bool OfferRecovery(TWPlimsorMain& AWindow, TAutosave& AAutosave, bool ARussian)
{
    for (const TAutosave::TLeftover& leftover : TAutosave::FindLeftovers(AAutosave.Folder())) {
        const QString original = leftover.OriginalPath.isEmpty() ? TGR32_CoreProject::DefaultProjectName
                                                                 : QFileInfo(leftover.OriginalPath).fileName();
        const QString time = QLocale().toString(leftover.Time, QLocale::ShortFormat);
        const QString text = ARussian ? QStringLiteral("Plimsor был закрыт, не сохранив изменения проекта «%1».\n"
                                                       "Открыть копию, сохранённую автоматически %2?")
                                            .arg(original, time)
                                      : QStringLiteral("Plimsor closed without saving the changes to \"%1\".\n"
                                                       "Open the copy saved automatically at %2?")
                                            .arg(original, time);
        const auto answer = QMessageBox::question(&AWindow, QStringLiteral("Plimsor"), text,
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            TAutosave::Remove(leftover);
            continue;
        }
        // A new project with unsaved changes: the user's own file is untouched until the user saves.
        if (!AWindow.OpenCopy(leftover.File))
            continue;
        AAutosave.Adopt(leftover);
        return true;
    }
    return false;
}

// How long ago the user last pressed, clicked, typed or scrolled: recovery copies wait for a pause in the work, so
// the moment the window spends writing one falls where nobody is waiting for it.
class TInputIdle : public QObject
{
public:
    explicit TInputIdle(QObject* AParent) : QObject(AParent) { FLastInput.start(); }
    qint64 IdleMs() const { return FLastInput.elapsed(); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel: FLastInput.restart(); break;
        default: break;
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QElapsedTimer FLastInput;
};

} // namespace

int main(int argc, char** argv)
{
    // Numbers in files never depend on the process locale (ZelValues.h writes "2,5" and reads "2,5" and "2.5"), so
    // the locale is left as the user has it.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlane"));
    QCoreApplication::setApplicationName(QStringLiteral("Plimsor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLIMSOR_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList arguments = app.arguments().mid(1);
    const QString fileName = FileArgument(arguments);
    // For the start-up benchmark: quit once the window (and the named project) is painted.
    const bool quitWhenShown = arguments.contains(QStringLiteral("--quit-when-shown"));

    // One editor per user: a second start hands its file to the running editor and ends.
    TSingleInstance instance;
    if (!quitWhenShown && instance.Start() == TSingleInstance::TRole::Secondary) {
        if (instance.Send(fileName))
            return 0;
        TZelLog::Write(QStringLiteral("Start: the running editor did not take the file; starting another"));
    }

    // Resource names resolve against the installation's "Data" folder and the user's data folder.
    TManagerFolder::Global().SetDefaultRoots();
    TPlimsorSettings settings;
    settings.BeginRun();
    settings.NoteVersion();
    const QString language = settings.Language();
    PrepareUserFolder(language);
    // ".zpj" and ".ztm" open with this program (only written when missing or changed).
    TDesktopIntegration::RegisterAtStart();
    // The fonts shipped in "Data/Fonts" (and the families that stand in for common Windows fonts).
    TGR32_TextFonts::RegisterDataFonts();
    // Pages are designed at a size derived from the screen the editor runs on.
    TGR32_PageFormat::SetScreenSizeProvider([] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->size() : QSize(1920, 1080);
    });

    // The window's initialisation (language, skin, markers, recent projects) runs as it is made, before it shows.
    TWPlimsorMain window;

    // F1: the help pages in the browser.
    auto* help = new QAction(&window);
    help->setShortcut(QKeySequence::HelpContents);
    help->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(help, &QAction::triggered, [] { TPlimsorHelp::Open(); });
    window.addAction(help);

    // The place it had when it was closed (maximized on the first run).
    const QScreen* screen = QGuiApplication::primaryScreen();
    const TWindowPlacement placement =
        PlaceWindow(settings.StoredPlacement(), screen ? screen->availableGeometry() : QRect());
    window.setGeometry(placement.Bounds);
    if (placement.Maximized)
        window.showMaximized();
    else
        window.show();

    if (quitWhenShown) {
        // Nobody is there to answer: a message (such as the missing-files report) must not hold the run up.
        TZelMessageBox::Answerer() = [](const TZelMessageBox::TRequest& ARequest) {
            const int buttons = ARequest.Flags & 0xF;
            return buttons == TZelMessageBox::mbYesNo || buttons == TZelMessageBox::mbYesNoCancel ? TZelMessageBox::idNo
                                                                                                   : TZelMessageBox::idOk;
        };
        QTimer::singleShot(0, &window, [&window, fileName] {
            if (!fileName.isEmpty())
                window.DoOpenProject(fileName);
            window.repaint();
            QCoreApplication::quit();
        });
        return app.exec();
    }

    // Files from later starts. Opening is not re-entrant: a file that arrives while a project loads is opened once
    // that load has ended (the last one wins when several arrive meanwhile).
    auto pending = std::make_shared<QString>();
    const auto openReceived = [&window, pending] {
        const QString path = std::exchange(*pending, QString());
        if (!path.isEmpty())
            window.DoOpenProject(path);
    };
    QObject::connect(&window.ProjectView(), &TGR32_ZelProjectView::ProjectOpened, &window,
                     [openReceived](bool, const QString&) { QTimer::singleShot(0, openReceived); });
    QObject::connect(&instance, &TSingleInstance::FileReceived, &window,
                     [&window, pending, openReceived](const QString& APath) {
                         window.raise();
                         window.activateWindow();
                         *pending = APath;
                         if (!window.ProjectView().IsLoading())
                             openReceived();
                     });
    QObject::connect(&instance, &TSingleInstance::ActivateRequested, &window, [&window] {
        window.raise();
        window.activateWindow();
    });

    // Recovery copies of a changed project, written on the window's thread (the project's rules) and so never while
    // the window is busy or the user is at work: a copy waits for two seconds without input.
    auto* idle = new TInputIdle(&app);
    app.installEventFilter(idle);
    TAutosave autosave(TAutosave::DefaultFolder());
    autosave.SetIntervalMinutes(settings.AutosaveMinutes());
    const auto attach = [&window, &autosave, idle] {
        autosave.Attach(window.ProjectView().Project(), [&window, idle] {
            return window.IsBusy() || idle->IdleMs() < 2000 || QGuiApplication::mouseButtons() != Qt::NoButton ||
                   QApplication::activePopupWidget() != nullptr;
        });
    };
    attach();
    // A load or a new project replaces the view's project object: the copies follow the new one.
    QObject::connect(&window.ProjectView(), &TGR32_ZelProjectView::ProjectReplaced, &window, attach);
    QObject::connect(&window, &TWPlimsorMain::ProjectSaved, &autosave, &TAutosave::Saved);

    QTimer::singleShot(0, &window, [&window, &autosave, fileName, russian = IsRussian(language)] {
        if (OfferRecovery(window, autosave, russian))
            return;
        if (!fileName.isEmpty())
            window.DoOpenProject(fileName);
    });

    const int result = app.exec();

    // A normal end: the changes were saved or the user chose not to keep them.
    autosave.Discard();
    settings.WritePlacement(window.isMaximized() || window.isMinimized(), window.normalGeometry());
    settings.EndRun();
    settings.Sync();
    TGR32_TextFonts::UnregisterAll();
    return result;
}
