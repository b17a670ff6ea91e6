#pragma once

#include <QtCore/QFile>
#include <QtCore/QTextStream>

class QByteArray;
class QString;

// Standard output for results and standard error for messages, one line at a time and flushed at
// once, so a script reading a pipe sees every line as it happens. Text goes out in the locale's
// encoding, JSON lines in UTF-8.
class Console
{
public:
    Console();

    void print(const QString &line);
    void printJson(const QByteArray &compactJson);
    void error(const QString &line);
    // Standard output as a device, for writers of their own (the event log).
    QIODevice *outputDevice() { return &outFile; }

private:
    QFile outFile;
    QFile errFile;
    QTextStream out;
    QTextStream err;
};
