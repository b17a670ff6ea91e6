#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class CommandLine;
class MainWindow;

// The steps of start-up that surround the creation of the application object.
namespace StartUp {

// Before the application object exists: the diagnostic message pattern and high-DPI scaling.
void beforeApplication();
// Before the application object exists: on X11 the program starts without an OpenGL integration,
// which it never draws with and which would map the whole GL stack into the process. Left alone
// when the user set QT_XCB_GL_INTEGRATION or chose a platform other than xcb.
void avoidUnusedOpenGl(int argc, char *argv[]);
// The application's version, name and display name.
void setIdentity();
// Started in its own folder where it cannot write (Program Files, as the Start menu's shortcut
// starts it), the program works in the user's data folder instead, where its logs go: there it
// keeps "settings.ini" and "devices.xml". Started anywhere else it stays there, as a portable copy
// or a command prompt expects. Returns the folder it moved to, or an empty string.
QString useWritableWorkingDirectory();
// The main window for the parsed options, searching the system's ports as they allow, with the
// chassis simulated inside the program on `simulatedPorts`; not yet shown.
std::unique_ptr<MainWindow> makeWindow(const CommandLine &options,
                                       const QStringList &simulatedPorts);

} // namespace StartUp
