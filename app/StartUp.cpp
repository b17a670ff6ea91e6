#include "StartUp.h"

#include "CommandLine.h"
#include "DesktopNotifier.h"
#include "EventLog.h"
#include "MainWindow.h"
#include "PortCatalog.h"
#include "SearchSetup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtGui/QGuiApplication>

namespace StartUp {

void beforeApplication()
{
    // Before anything can log, so every diagnostic line carries its time and type.
    qSetMessagePattern(QStringLiteral("[%{time}] %{type}: %{message}"));
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 always scales for the screen's density; Qt 5 does once asked.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
#endif
}

void avoidUnusedOpenGl(int argc, char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        return;
    // The platform Qt will load: -platform wins over QT_QPA_PLATFORM; xcb is Qt 5's default here.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform")
            platform = argv[i + 1];
    }
    // A list such as "wayland;xcb" falls back to xcb; the setting is read by xcb only.
    if (platform.isEmpty() || platform.contains("xcb"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
#else
    Q_UNUSED(argc)
    Q_UNUSED(argv)
#endif
}

void setIdentity()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.4"));
    QGuiApplication::setApplicationDisplayName(QObject::tr("Демодуляторы Tarsel и Tarsel-X"));
    // The name places the program's data folder (the event logs where the program's own folder
    // is read-only): the same in every language.
    QCoreApplication::setApplicationName(QStringLiteral("Демодуляторы Tarsel и Tarsel-X"));
}

QString useWritableWorkingDirectory()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString base = EventLog::programBaseDirectory();
    if (QFileInfo(base) == QFileInfo(programFolder)
        || QFileInfo(QDir::currentPath()) != QFileInfo(programFolder))
        return QString();
    if (!QDir().mkpath(base) || !QDir::setCurrent(base))
        return QString();
    return base;
}

std::unique_ptr<MainWindow> makeWindow(const CommandLine &options,
                                       const QStringList &simulatedPorts)
{
    auto window = std::make_unique<MainWindow>(SearchSetup::from(
        options, simulatedPorts, MainWindow::SettingsFile, PortCatalog::system()));
    window->notifier()->setEnabled(!options.noNotifications
                                   && DesktopNotifier::enabledIn(MainWindow::SettingsFile));
    return window;
}

} // namespace StartUp
