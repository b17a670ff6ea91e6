#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QStringList>

class QProcess;

// The lines a running tarselctl has printed so far.
class CtlOutput
{
public:
    explicit CtlOutput(QProcess &process)
        : process(process)
    { }

    QStringList lines();
    bool contains(const QString &part);
    bool hasLineEndingWith(const QString &end);
    // The JSON lines about one slot, in order.
    QList<QJsonObject> jsonFor(int slot);

private:
    QProcess &process;
    QString text;
};
