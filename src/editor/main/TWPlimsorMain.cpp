#include "TWPlimsorMain.h"

#include "TGR32_MarkerTheme.h"
#include "TGR32_ZelProjectView.h"
#include "TManagerFolder.h"
#include "TZelCursorTheme.h"

#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

TWPlimsorMain::TWPlimsorMain(QWidget* AParent) : QMainWindow(AParent)
{
    setObjectName(QStringLiteral("WPlimsorMain"));
    setWindowTitle(QStringLiteral("Plimsor"));
    menuBar(); // present from the start; the menus are added as the commands are built
    FProjectView = new TGR32_ZelProjectView(this);
    setCentralWidget(FProjectView);
    resize(1200, 800);
}

TWPlimsorMain::~TWPlimsorMain() = default;

void TWPlimsorMain::InitThemes()
{
    const QString base = TManagerFolder::Global().BaseFolder().value(0);
    if (base.isEmpty())
        return;
    auto marker = std::make_shared<TGR32_MarkerTheme>();
    if (marker->Load(base + QStringLiteral("Marker/Classic")))
        FProjectView->SetMarkerTheme(marker);
    auto cursors = std::make_shared<TZelCursorTheme>();
    cursors->Load(base + QStringLiteral("Cursor/Standart"), devicePixelRatioF());
    FProjectView->SetCursorTheme(cursors);
}

bool TWPlimsorMain::OpenProject(const QString& AFileName, bool AQuiet)
{
    statusBar()->showMessage(tr("Opening %1 ...").arg(QFileInfo(AFileName).fileName()));
    QString error;
    const bool ok = FProjectView->OpenProject(AFileName, &error);
    statusBar()->clearMessage();
    if (ok) {
        setWindowTitle(QStringLiteral("%1 - Plimsor").arg(QFileInfo(AFileName).fileName()));
    } else {
        setWindowTitle(QStringLiteral("Plimsor"));
        if (!AQuiet)
            QMessageBox::warning(this, QStringLiteral("Plimsor"), error);
    }
    return ok;
}
