#include "KnownChassis.h"

#include "FileOwner.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTextStream>

namespace {

const QChar Separator = QLatin1Char('\t');

QString timeText(ChassisMetrics::Clock::time_point time)
{
    const qint64 ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

bool parseTime(const QString &text, ChassisMetrics::Clock::time_point &time)
{
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return false;
    time = ChassisMetrics::Clock::time_point(std::chrono::milliseconds(parsed.toMSecsSinceEpoch()));
    return true;
}

// A name or port may hold no tab or line end of its own.
QString field(QString text)
{
    return text.replace(Separator, QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

const char *KnownChassis::fileName()
{
    return "known-chassis.txt";
}

QString KnownChassis::directory(const QString &fallback)
{
    // systemd lists the unit's state directories separated by colons; the first is its own.
    const QString state = qEnvironmentVariable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0);
    return state.isEmpty() ? fallback : state;
}

bool KnownChassis::load(const QString &path, List &list, QString *error)
{
    list.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(Separator);
        ChassisMetrics::Known known;
        if (fields.size() < 4 || fields.at(0).isEmpty() || fields.at(1).isEmpty()
            || !parseTime(fields.at(3), known.lastGoodPoll))
            continue;
        known.reading.model = fields.at(0);
        known.reading.serial = fields.at(1);
        known.reading.port = fields.at(2);
        known.reading.name = fields.value(4);
        // Lists written before these two fields: the firmware stays empty, the control module
        // unknown until the chassis answers.
        known.reading.firmware = fields.value(5);
        bool slotRead = false;
        const int slot = fields.value(6).toInt(&slotRead);
        known.reading.controlModule = slotRead && slot >= 0 ? slot : -1;
        list.push_back(known);
    }
    return true;
}

bool KnownChassis::save(const QString &path, const List &list, QString *error)
{
    // Written anew by root (an operator's --forget), the file stays the monitor's own.
    const FileOwner::Owner owner = FileOwner::of(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    // Readable by every user, whoever writes it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    // A file the monitor reads back: the same in every language of the program.
    QByteArray text("# Шасси, известные монитору: модель, серийный номер, порт, время "
                    "последнего ответа (UTC), имя, прошивка, слот модуля управления.\n"
                    "# Забыть шасси: tarselctl monitor --forget СЕРИЙНЫЙ или удалить его "
                    "строку.\n");
    for (const ChassisMetrics::Known &known : list) {
        const ChassisReading &r = known.reading;
        text += QStringList {field(r.model),
                             field(r.serial),
                             field(r.port),
                             timeText(known.lastGoodPoll),
                             field(r.name),
                             field(r.firmware),
                             r.controlModule >= 0 ? QString::number(r.controlModule) : QString()}
                    .join(Separator)
                    .toUtf8();
        text += '\n';
    }
    // The new file is the owner's before it takes the old one's place: never root's for a moment,
    // and the old file stays whole when it cannot be.
    if (!FileOwner::give(file, owner, error))
        return false;
    if (file.write(text) != text.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool KnownChassis::matches(const ChassisReading &chassis, const QString &serial)
{
    QString digits = serial.trimmed();
    const bool prefixed = digits.startsWith(QLatin1String("PSN"), Qt::CaseInsensitive);
    if (prefixed) {
        if (!chassis.serial.startsWith(QLatin1String("PSN")))
            return false;
        digits = digits.mid(3);
    }
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    if (!ok || digits.isEmpty() || !digits.at(0).isDigit())
        return false;
    QString own = chassis.serial;
    own.remove(QStringLiteral("PSN"));
    return number == own.toULongLong();
}
