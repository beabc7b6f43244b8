#include "TWPlimsorMain.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlane"));
    QCoreApplication::setApplicationName(QStringLiteral("Plimsor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLIMSOR_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    TWPlimsorMain window;
    window.show();
    return app.exec();
}
