#include "CommandLine.h"
#include "Language.h"
#include "TarselCtl.h"

#include <QtCore/QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarselctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARSEL_VERSION));
    // The window's choice: --language, else language= in the settings file (--settings, or
    // settings.ini of the working directory), else the system's language.
    Language::install(Language::choose(Language::optionIn(QCoreApplication::arguments()),
                                       CommandLine::settingsFileIn(QCoreApplication::arguments())),
                      &app);
    return TarselCtl::run(QCoreApplication::arguments());
}
