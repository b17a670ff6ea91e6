#pragma once

#include <QtCore/QProcess>
#include <QtCore/QStringList>

// Runs the real tarselctl executable, as a script would.
struct CtlResult
{
    int exitCode = -1;
    bool finished = false; // exited by itself within the time given
    QString out;
    QString err;

    QStringList outLines() const;
};

// `environment`, when not empty, replaces tarselctl's environment.
CtlResult runCtl(const QStringList &arguments, const QString &workingDirectory = QString(),
                 int timeoutMs = 20000,
                 const QProcessEnvironment &environment = QProcessEnvironment());

// Only these ports: the tests never let tarselctl near the machine's own serial ports.
QStringList onlyPorts(const QStringList &paths);

QString ctlPath();
