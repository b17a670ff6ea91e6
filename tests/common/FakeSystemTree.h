#pragma once

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// A made-up /sys and /proc in a temporary folder, for what the port search reads of the system:
// the kernel's console and the processes that hold terminals. Devices are real ones of the test
// (pseudo-terminals): their numbers are written where the kernel would write them.
class FakeSystemTree
{
public:
    FakeSystemTree();

    bool isValid() const { return dir.isValid(); }
    QString sysfs() const { return dir.filePath(QStringLiteral("sys")); }
    QString procfs() const { return dir.filePath(QStringLiteral("proc")); }

    // class/tty/console/active: the ttys the kernel writes its console to, e.g. "tty0 ttyS0".
    void setConsole(const QString &active);
    // class/tty/NAME/dev with the numbers of `device`, a terminal.
    void addTty(const QString &name, const QString &device);
    void setActiveTerminal(const QString &name);

    // A process with its name and, when `terminal` is given, that device as its controlling
    // terminal (as a getty has its line). Both list the device's driver among the terminals.
    void addProcess(qint64 pid, const QString &name, const QString &terminal = QString());
    // Lists the driver of `device` as the kernel lists pseudo-terminal slaves ("pty:slave").
    void setPseudoTerminalDriver(const QString &device);
    // Descriptor `fd` of the process open on `path`.
    void addOpenFile(qint64 pid, int fd, const QString &path);
    // Descriptor `fd` of the process open on the master of the pseudo-terminal `slave`.
    void addPtyMaster(qint64 pid, int fd, const QString &slave);

    // The device's numbers as a /proc/PID/stat tty_nr field encodes them.
    static quint64 ttyNumber(const QString &device);

private:
    void write(const QString &relative, const QByteArray &text);
    // Lists the device's major number among the terminal drivers (tty/drivers).
    void addTerminalDriver(const QString &device);

    QTemporaryDir dir;
    QByteArray drivers;
};
