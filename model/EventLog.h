#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QTextStream>
#include <functional>

class Device;
class QFile;
class QIODevice;
class QTimer;

// A plain-text journal per chassis and per day in "logs" next to the executable (or, for an
// installed program that cannot write there, in the user's data folder): the chassis' identity,
// its latched errors and its modules' state at every start, then every change of a module's
// status, and a chassis that stops answering. At local midnight the entries go on in the new
// day's file, which starts with the chassis and its modules' state. GUI thread only.
class EventLog : public QObject
{
    Q_OBJECT
public:
    // Shows why the log file could not be opened; the default writes to Qt's message log (the
    // settings page shows a warning box).
    using WarningHandler = std::function<void(const QString &title, const QString &text)>;
    // The local time stamped on entries and whose date names a new file (tests set their own).
    using Clock = std::function<QDateTime()>;

    EventLog(Device *device, QObject *parent = nullptr);
    ~EventLog() override;

    // Where "logs" is created; see baseDirectoryFor() unless set before the first start. When
    // `announceNewFolder` is set, creating "logs" there is announced with a notice.
    void setBaseDirectory(const QString &directory, bool announceNewFolder = false);
    // Where "logs" goes for a program in `executableDirectory`: beside it when a file can be
    // created there (a portable install, the Windows habit), else the user's data folder (an
    // installed program).
    static QString baseDirectoryFor(const QString &executableDirectory);
    // baseDirectoryFor() this program's folder, tried once per run.
    static QString programBaseDirectory();
    // The base directory of logs created from now on (tests point it at a temporary directory;
    // an empty path restores the executable's directory).
    static void setDefaultBaseDirectory(const QString &directory);
    // The "logs" folder of logs created from now on.
    static QString newLogsDirectory();
    // Creates the folder when needed and writes a file there: empty when logs can be written
    // there, else the reason, naming the folder. A program without windows refuses to run
    // without its logs.
    static QString unwritableReason(const QString &logsDirectory);
    void setWarningHandler(WarningHandler handler);
    // Tells where the logs go when they leave the executable's folder; the default writes to Qt's
    // message log (the settings page shows a box).
    void setNoticeHandler(WarningHandler handler);
    // Writes the entries to this open device (not owned) instead of the daily file: the
    // command-line watch prints the log as it grows.
    void setOutput(QIODevice *device);
    void setClock(Clock clock);

    // The folder the daily files go to (it may not exist yet), and the open file's path (empty
    // before the first start that opened it).
    QString logsDirectory() const;
    QString openFilePath() const;

    // Opens the file if needed and writes the start-up entries. The masks are the chassis' latched
    // low-signal, not-responding and PLL-failure errors; bit i belongs to slot i.
    void start(quint16 latchedLowSignal, quint16 latchedNotResponding, quint16 latchedPllFailure);

    // One entry of the page's own, written once the log is open (after the first start).
    void note(const QString &message);
    // The chassis stopped answering: written once until the next start, which writes that the
    // chassis answers again (the alarm history pairs the two).
    void chassisLost();

Q_SIGNALS:
    // Every entry once it is in the file, with the time stamped on it: the alarm history follows
    // the log without reading it again.
    void written(const QDateTime &when, const QString &message);
    // A module's state, as its name tells it, changed and was written: the monitor's journal says
    // what the log says, once per change. A change of flags under the same name (a module that
    // does not respond losing its signal too) is none.
    void moduleStateChanged(int slot);

private Q_SLOTS:
    void onModuleErrorsChanged();

private:
    // Empty when a file can be created in `directory`, else the system's reason.
    static QString canCreateFileIn(const QString &directory);
    bool open();
    // Opens the file of `day` in place of the open one; keeps the open one on failure.
    bool openFileOf(const QDate &day, QString *error);
    void write(const QString &message);
    void writeModuleStates();
    // Whether the chassis' log ends with its loss, with no start after it.
    bool lostLastTime() const;
    QString folderLine() const;
    // Goes on in the file of `now`'s day when that is not the open file's day.
    void rollOver(const QDateTime &now);
    void armMidnight();

    Device *device;
    QFile *file;
    QIODevice *output = nullptr;
    QTextStream stream;
    QString baseDirectory;
    bool announceNewFolder = false;
    WarningHandler warn;
    WarningHandler notice;
    Clock clock;
    QDate fileDay; // the day whose file is open
    QTimer *midnight;
    bool lostWritten = false;
    // The state last written for each slot, as the log names it.
    QHash<int, QString> writtenStates;
    bool rollOverFailed = false; // the new day's file could not be made; warned once
};
