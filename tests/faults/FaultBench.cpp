/*
 * Gives tests a port list that can grow while it is being read, measures of the work a process
 * does, and readers for the files it leaves behind. The CPU window sets processor time against
 * wall time from its construction on, and the outcome clock notes how many requests had been made
 * when each queued call arrived. The readers take a directory and return nothing for files that
 * are absent.
 */
#include "FaultBench.h"

#include "TextEncoding.h"

#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QTextStream>
#include <QtCore/QXmlStreamReader>
#include <ctime>

namespace {

// The clock covers all threads of the process together. The seconds are widened before
// multiplying, since a 32-bit product would overflow from 3 s on.
qint64 processCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

ChangingCatalog::ChangingCatalog(const QStringList &paths)
    : paths(paths)
{ }

// The list is copied under the lock, so a later add does not alter what the caller holds.
QStringList ChangingCatalog::ports() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return paths;
}

void ChangingCatalog::add(const QString &path)
{
    std::lock_guard<std::mutex> lock(mutex);
    paths << path;
}

CpuWindow::CpuWindow()
    : cpuStartNs(processCpuNs())
{
    wall.start();
}

qint64 CpuWindow::cpuMs() const
{
    return (processCpuNs() - cpuStartNs) / 1000000;
}

// 250 ms of CPU time in 1000 ms gives 0.25; several busy threads can take it above 1. The lower
// bound of 1 ms avoids dividing by zero right after construction.
double CpuWindow::share() const
{
    return double(cpuMs()) / double(qMax<qint64>(1, wall.elapsed()));
}

QString CpuWindow::describe() const
{
    return QStringLiteral("%1 ms CPU in %2 ms (%3 % of one core)")
        .arg(cpuMs())
        .arg(wall.elapsed())
        .arg(100.0 * share(), 0, 'f', 1);
}

OutcomeClock::OutcomeClock(std::function<int()> requestCount)
    : requestCount(std::move(requestCount))
{ }

// Qt delivers queued slot calls as MetaCall events, and a filter sees them before the receiver
// does, so the count is the one before the slot runs. Returning false lets the call through.
bool OutcomeClock::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MetaCall) {
        requests << requestCount();
    }
    return false;
}

QStringList logLines(const QString &directory)
{
    QStringList lines;
    const QDir logs(directory + QStringLiteral("/logs"));
    const QStringList files = logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(logs.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream stream(&file);
        TextEncoding::useUtf8(stream);
        while (!stream.atEnd())
            lines << stream.readLine();
    }
    return lines;
}

// Names by device type, then serial number; a repeated pair keeps the last name. Malformed XML
// ends the loop, and what was read before it is still returned.
QHash<QString, QHash<QString, QString>> storedNames(const QString &directory)
{
    QHash<QString, QHash<QString, QString>> names;
    QFile file(directory + QStringLiteral("/devices.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return names;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement
            || xml.name() != QLatin1String("device"))
            continue;
        const QString type = xml.attributes().value(QLatin1String("type")).toString();
        const QString serial = xml.attributes().value(QLatin1String("serial")).toString();
        // The attributes are read first because readElementText moves the reader on to the closing
        // tag.
        names[type][serial] = xml.readElementText();
    }
    return names;
}
