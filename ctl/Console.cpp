#include "Console.h"

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#endif

Console::Console()
{
    outFile.open(stdout, QIODevice::WriteOnly);
    errFile.open(stderr, QIODevice::WriteOnly);
    out.setDevice(&outFile);
    err.setDevice(&errFile);
#ifdef Q_OS_UNIX
    // A reader that went away must show as a failed write, which the command answers with its
    // exit code, not as a signal that ends the process halfway through a chassis exchange.
    ::signal(SIGPIPE, SIG_IGN);
#endif
}

void Console::flushOutput()
{
    out.flush();
    if (out.status() != QTextStream::Ok || !outFile.flush() || outFile.error() != QFile::NoError)
        failed = true;
}

bool Console::outputFailed()
{
#ifdef Q_OS_UNIX
    // A pipe whose reader has gone reports an error before anything is written to it.
    pollfd output {fileno(stdout), 0, 0};
    if (!failed && ::poll(&output, 1, 0) > 0 && (output.revents & (POLLERR | POLLHUP)))
        failed = true;
#endif
    return failed;
}

void Console::print(const QString &line)
{
    if (lineOpen)
        out << '\n';
    lineOpen = false;
    out << line << '\n';
    flushOutput();
}

void Console::printInPlace(const QString &text)
{
    // Spaces wipe what a longer text before left on the line.
    out << '\r' << text.leftJustified(79);
    flushOutput();
    lineOpen = true;
}

void Console::endLine()
{
    if (lineOpen)
        out << '\n';
    flushOutput();
    lineOpen = false;
}

bool Console::isTerminal() const
{
    return isatty(fileno(stdout));
}

void Console::printJson(const QByteArray &compactJson)
{
    flushOutput();
    if (outFile.write(compactJson) != compactJson.size() || outFile.write("\n", 1) != 1)
        failed = true;
    flushOutput();
}

void Console::write(const QByteArray &bytes)
{
    flushOutput();
    if (outFile.write(bytes) != bytes.size())
        failed = true;
    flushOutput();
}

void Console::error(const QString &line)
{
    // A progress bar written in place shares the terminal: a message gets a line of its own, and
    // the bar goes on below it.
    if (lineOpen)
        endLine();
    err << line << '\n';
    err.flush();
}
