#include "EventLog.h"

#include "AlarmHistoryReader.h"
#include "Device.h"
#include "EmptyModule.h"
#include "EventLogTexts.h"
#include "Module.h"
#include "ModuleStatus.h"
#include "TextEncoding.h"
#include "UnknownModule.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryFile>
#include <QtCore/QTimer>
#include <algorithm>

namespace {

// A module's type as the log writes it, in every language the same.
QString logType(const Module *module)
{
    return EventLogTexts::moduleType(module->name(), qobject_cast<const UnknownModule *>(module));
}

struct CannotCreateLogsDir
{
};

struct CannotCdToLogsDir
{
};

struct CannotOpenFile
{
    QString errorText;
};

// Without a handler (a program without windows) the texts go to Qt's message log.
void logWarning(const QString &title, const QString &text)
{
    qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
}

void logNotice(const QString &title, const QString &text)
{
    qInfo("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
}

// How soon the timer tries again to begin a new day's file that could not be made.
constexpr int RollOverRetryMs = 60 * 1000;
// The shortest wait for midnight.
constexpr qint64 MinMidnightWaitMs = 1000;

bool maskBit(quint16 mask, int slot)
{
    return (mask >> slot) & 1u;
}

QString &defaultBaseDirectory()
{
    static QString directory;
    return directory;
}

} // namespace

void EventLog::setDefaultBaseDirectory(const QString &directory)
{
    defaultBaseDirectory() = directory;
}

EventLog::EventLog(Device *device, QObject *parent)
    : QObject(parent)
    , device(device)
    , file(new QFile(this))
    , baseDirectory(defaultBaseDirectory())
    , warn(logWarning)
    , notice(logNotice)
    , clock(&QDateTime::currentDateTime)
    , midnight(new QTimer(this))
{
    midnight->setSingleShot(true);
    connect(midnight, &QTimer::timeout, this, [this] { rollOver(clock()); });
    if (baseDirectory.isEmpty()) {
        baseDirectory = programBaseDirectory();
        announceNewFolder = baseDirectory != QCoreApplication::applicationDirPath();
    }
}

EventLog::~EventLog() = default;

void EventLog::setBaseDirectory(const QString &directory, bool announce)
{
    baseDirectory = directory;
    announceNewFolder = announce;
}

QString EventLog::baseDirectoryFor(const QString &executableDirectory)
{
    // Permission bits do not tell (a read-only mount, access lists): a file is tried, in "logs"
    // when it is there, else beside the program, where "logs" would be made.
    const QString logs = QDir(executableDirectory).filePath(QStringLiteral("logs"));
    if (canCreateFileIn(QFileInfo::exists(logs) ? logs : executableDirectory).isEmpty())
        return executableDirectory;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString EventLog::programBaseDirectory()
{
    // Chosen once per run: each page's log, and the monitor's check, go to the same folder, and
    // the probe is not repeated for every chassis.
    static const QString base = baseDirectoryFor(QCoreApplication::applicationDirPath());
    return base;
}

void EventLog::setWarningHandler(WarningHandler handler)
{
    warn = std::move(handler);
}

void EventLog::setNoticeHandler(WarningHandler handler)
{
    notice = std::move(handler);
}

void EventLog::setOutput(QIODevice *device)
{
    output = device;
}

void EventLog::setClock(Clock newClock)
{
    clock = std::move(newClock);
}

QString EventLog::logsDirectory() const
{
    return QDir(baseDirectory).filePath(QStringLiteral("logs"));
}

QString EventLog::openFilePath() const
{
    return file->isOpen() ? file->fileName() : QString();
}

void EventLog::start(quint16 latchedLowSignal, quint16 latchedNotResponding,
                     quint16 latchedPllFailure)
{
    if (!open())
        return;
    if (!output && lostLastTime())
        write(EventLogTexts::chassisBack());
    write(EventLogTexts::start(device->name()));
    write(EventLogTexts::model(device->modelName()));
    write(EventLogTexts::serialNumber(device->serialNumberText()));
    if (device->model() != SearchDevice::Tarsel) {
        write(EventLogTexts::firmwareVersion(device->firmwareVersionText()));
        if (latchedLowSignal || latchedNotResponding || latchedPllFailure) {
            write(EventLogTexts::latchedHeading());
            for (int slot = 0; slot < device->moduleCount(); ++slot) {
                const QString type = logType(device->module(slot));
                if (maskBit(latchedNotResponding, slot))
                    write(
                        EventLogTexts::latched(EventLogTexts::Latched::NotResponding, slot, type));
                if (maskBit(latchedLowSignal, slot))
                    write(EventLogTexts::latched(EventLogTexts::Latched::LowSignal, slot, type));
                if (maskBit(latchedPllFailure, slot))
                    write(EventLogTexts::latched(EventLogTexts::Latched::PllFailure, slot, type));
            }
        } else {
            write(EventLogTexts::noneLatched());
        }
    }
    writeModuleStates();
    lostWritten = false;
    // A module kept from an earlier start is already connected.
    for (int slot = 0; slot < device->moduleCount(); ++slot)
        connect(device->module(slot), &Module::errorsChanged, this,
                &EventLog::onModuleErrorsChanged, Qt::UniqueConnection);
}

void EventLog::writeModuleStates()
{
    write(EventLogTexts::statesHeading());
    writtenStates.clear();
    for (int slot = 0; slot < device->moduleCount(); ++slot) {
        const Module *module = device->module(slot);
        if (qobject_cast<const EmptyModule *>(module))
            continue;
        const QString state = statusLogName(module->status());
        writtenStates.insert(slot, state);
        write(EventLogTexts::moduleState(slot, logType(module), state));
    }
}

bool EventLog::lostLastTime() const
{
    // The end of the chassis' newest file is enough: after a loss nothing more is written. Read
    // on every start, on the GUI thread: a few KiB, and the folder only listed at a day's first.
    constexpr qint64 TailBound = 4 * 1024;
    const AlarmHistoryReader history = AlarmHistoryReader::fromNewestEnd(
        logsDirectory(), device->serialNumberText(), file->fileName(), TailBound);
    for (const AlarmRecord &record : history.records())
        if (record.slot == AlarmRecord::ChassisSlot && record.isActive())
            return true;
    return false;
}

void EventLog::chassisLost()
{
    if (lostWritten || !stream.device())
        return;
    lostWritten = true;
    write(EventLogTexts::chassisLost());
}

void EventLog::onModuleErrorsChanged()
{
    const auto *module = qobject_cast<const Module *>(sender());
    if (!module)
        return;
    const QString state = statusLogName(module->status());
    const auto written = writtenStates.constFind(module->slot());
    if (written != writtenStates.constEnd() && written.value() == state)
        return;
    writtenStates.insert(module->slot(), state);
    write(EventLogTexts::moduleChanged(module->slot(), logType(module), state));
    Q_EMIT moduleStateChanged(module->slot());
}

bool EventLog::open()
{
    if (output) {
        stream.setDevice(output);
        TextEncoding::useUtf8(stream);
        return true;
    }
    if (file->isOpen())
        return true;
    // Built once: the reason is filled in for each failure.
    static const QString message
        = tr("Во время создания файла журнала устройства произошла ошибка: %1.");
    try {
        QDir directory(baseDirectory);
        const QString logs = QStringLiteral("logs");
        // The user's data folder may not exist yet; the executable's folder always does.
        if (announceNewFolder)
            directory.mkpath(QStringLiteral("."));
        const bool newFolder = !directory.exists(logs);
        if (newFolder && !directory.mkdir(logs))
            throw CannotCreateLogsDir();
        if (!directory.cd(logs))
            throw CannotCdToLogsDir();
        if (newFolder && announceNewFolder)
            notice(tr("Журнал устройства"),
                   tr("Журналы устройств записываются в папку %1")
                       .arg(QDir::toNativeSeparators(directory.absolutePath())));
        QString error;
        if (!openFileOf(clock().date(), &error))
            throw CannotOpenFile {error};
        return true;
    } catch (const CannotCreateLogsDir &) {
        warn(tr("Ошибка создания файла журнала"),
             message.arg(tr("не удалось создать директорию \"logs\"")) + folderLine());
    } catch (const CannotCdToLogsDir &) {
        warn(tr("Ошибка создания файла журнала"),
             message.arg(tr("не удалось открыть директорию \"logs\"")) + folderLine());
    } catch (const CannotOpenFile &error) {
        warn(tr("Ошибка создания файла журнала"), message.arg(error.errorText) + folderLine());
    }
    return false;
}

QString EventLog::folderLine() const
{
    // The system's reasons name no path: the operator is told which folder to look at.
    return QLatin1Char('\n')
        + tr("Папка журналов: %1")
              .arg(QDir::toNativeSeparators(QFileInfo(logsDirectory()).absoluteFilePath()));
}

QString EventLog::newLogsDirectory()
{
    const QString base
        = defaultBaseDirectory().isEmpty() ? programBaseDirectory() : defaultBaseDirectory();
    return QDir(base).filePath(QStringLiteral("logs"));
}

QString EventLog::canCreateFileIn(const QString &directory)
{
    // Permission bits do not tell (root, access lists, a read-only mount): a file is tried.
    QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".write-test-XXXXXX")));
    return probe.open() ? QString() : probe.errorString();
}

QString EventLog::unwritableReason(const QString &logsDirectory)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(logsDirectory).absoluteFilePath());
    if (!QDir().mkpath(logsDirectory))
        return tr("Не удалось создать папку журналов %1").arg(shown);
    const QString error = canCreateFileIn(logsDirectory);
    if (!error.isEmpty())
        return tr("Папка журналов %1 недоступна для записи: %2").arg(shown, error);
    return {};
}

bool EventLog::openFileOf(const QDate &day, QString *error)
{
    const QString fileName
        = QStringLiteral("%1_%2.log")
              .arg(device->serialNumberText(), day.toString(QStringLiteral("dd.MM.yyyy")));
    // The open file is given up only for one that is open: a new day's file that cannot be made
    // leaves the entries going on in the old one.
    auto *next = new QFile(QDir(logsDirectory()).filePath(fileName), this);
    if (!next->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error = next->errorString();
        delete next;
        return false;
    }
    stream.setDevice(nullptr);
    delete file;
    file = next;
    stream.setDevice(file);
    TextEncoding::useUtf8(stream);
    fileDay = day;
    armMidnight();
    return true;
}

void EventLog::armMidnight()
{
    // Aimed when a file is opened: timers drift and the clock may be set, so each write checks
    // the day as well. Where summer time begins at midnight the day begins at 01:00, which
    // startOfDay() knows; the lower bound keeps a clock that misleads from spinning the timer.
    const QDateTime now = clock();
    const qint64 toMidnight = now.msecsTo(now.date().addDays(1).startOfDay());
    midnight->start(int(std::clamp<qint64>(toMidnight + 1, MinMidnightWaitMs, 25 * 3600 * 1000)));
}

void EventLog::rollOver(const QDateTime &now)
{
    if (output || !file->isOpen())
        return;
    const QDate today = now.date();
    if (today == fileDay) {
        armMidnight();
        return;
    }
    QString error;
    if (!openFileOf(today, &error)) {
        // Told once while it lasts; every later entry, and the timer, try again.
        if (!rollOverFailed)
            warn(tr("Ошибка создания файла журнала"),
                 tr("Во время создания файла журнала устройства произошла ошибка: %1.").arg(error)
                     + folderLine());
        rollOverFailed = true;
        midnight->start(RollOverRetryMs);
        return;
    }
    rollOverFailed = false;
    // The new day's file names its chassis and the state its modules are in, so it reads on its
    // own; the alarm history takes an alarm still listed here as going on.
    write(EventLogTexts::continues(device->name()));
    write(EventLogTexts::model(device->modelName()));
    write(EventLogTexts::serialNumber(device->serialNumberText()));
    writeModuleStates();
}

void EventLog::note(const QString &message)
{
    if (stream.device())
        write(message);
}

void EventLog::write(const QString &message)
{
    // One reading of the clock: the entry goes into the file of the day it is stamped with.
    QDateTime now = clock();
    if (!output && file->isOpen() && now.date() != fileDay)
        rollOver(now);
    if (!stream.device())
        return;
    // Whole seconds, as the file keeps them, so the history reads the same from both.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    stream << '[' << now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) << "]: " << message
           << '\n';
    stream.flush();
    Q_EMIT written(now, message);
}
