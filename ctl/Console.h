#pragma once

#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <memory>

class QByteArray;
class QString;

// Standard output for results and standard error for messages, one line at a time and flushed at
// once, so a script reading a pipe sees every line as it happens. Text goes out in the locale's
// encoding, JSON lines in UTF-8. On Windows a console is written in wide characters (its code page
// could not show Russian or µ), a pipe or a file in UTF-8.
class Console
{
public:
    Console();

    void print(const QString &line);
    // Overwrites the current line of a terminal (a progress bar); the next print() ends it.
    void printInPlace(const QString &text);
    // Ends a line written in place.
    void endLine();
    // Whether standard output is a terminal rather than a file or a pipe.
    bool isTerminal() const;
    void printJson(const QByteArray &compactJson);
    // Bytes as they are (a backup written to standard output).
    void write(const QByteArray &bytes);
    void error(const QString &line);
    // True once standard output could not take a line (a full disk, a closed pipe) or its reader
    // has gone away; the command then ends with ExitCode::Failure.
    bool outputFailed();
    // Standard output as a device, for writers of their own (the event log).
    QIODevice *outputDevice() { return outText; }

private:
    QFile outFile;
    QFile errFile;
    // Where the text of each stream goes: its file, or a console's own output (Windows).
    std::unique_ptr<QIODevice> outConsole;
    std::unique_ptr<QIODevice> errConsole;
    QIODevice *outText = &outFile;
    QTextStream out;
    QTextStream err;
    bool lineOpen = false;
    bool failed = false;

    void flushOutput();
    // The system's part (Console_unix.cpp, Console_win.cpp).
    void setUpStreams();
    bool readerGone() const;
};
