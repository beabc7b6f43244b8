#include "TWPlimsorMain.h"

#include <QMenuBar>

TWPlimsorMain::TWPlimsorMain(QWidget* AParent) : QMainWindow(AParent)
{
    setObjectName(QStringLiteral("WPlimsorMain"));
    setWindowTitle(QStringLiteral("Plimsor"));
    menuBar(); // present from the start; the menus are added as the commands are built
    resize(1200, 800);
}
