#include "TarselCtl.h"

#include <QtCore/QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarselctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARSEL_VERSION));
    return TarselCtl::run(QCoreApplication::arguments());
}
