#include "Language.h"
#include "TarselCtl.h"

#include <QtCore/QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarselctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARSEL_VERSION));
    // The window's choice: --language, else language= in settings.ini of the working directory,
    // else the system's language.
    Language::install(Language::choose(Language::optionIn(QCoreApplication::arguments()),
                                       QStringLiteral("settings.ini")),
                      &app);
    return TarselCtl::run(QCoreApplication::arguments());
}
