/*
 * Gathers a running process's standard output and searches the lines so far, each query first
 * appending what has arrived since the last one without waiting for more.
 */
#include "CtlOutput.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>

QStringList CtlOutput::lines()
{
    text += QString::fromUtf8(process.readAllStandardOutput());
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool CtlOutput::contains(const QString &part)
{
    for (const QString &line : lines())
        if (line.contains(part))
            return true;
    return false;
}

bool CtlOutput::hasLineEndingWith(const QString &end)
{
    for (const QString &line : lines())
        if (line.endsWith(end))
            return true;
    return false;
}

QList<QJsonObject> CtlOutput::jsonFor(int slot)
{
    QList<QJsonObject> found;
    for (const QString &line : lines()) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        // A line that is not a JSON object reads as slot -1, so it is not taken for slot 0.
        if (object.value(QStringLiteral("slot")).toInt(-1) == slot)
            found << object;
    }
    return found;
}
