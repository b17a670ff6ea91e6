#include "Console.h"

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

Console::Console()
{
    outFile.open(stdout, QIODevice::WriteOnly);
    errFile.open(stderr, QIODevice::WriteOnly);
    out.setDevice(&outFile);
    err.setDevice(&errFile);
}

void Console::print(const QString &line)
{
    if (lineOpen)
        out << '\n';
    lineOpen = false;
    out << line << '\n';
    out.flush();
}

void Console::printInPlace(const QString &text)
{
    // Spaces wipe what a longer text before left on the line.
    out << '\r' << text.leftJustified(79);
    out.flush();
    lineOpen = true;
}

void Console::endLine()
{
    if (lineOpen)
        out << '\n';
    out.flush();
    lineOpen = false;
}

bool Console::isTerminal() const
{
    return isatty(fileno(stdout));
}

void Console::printJson(const QByteArray &compactJson)
{
    out.flush();
    outFile.write(compactJson);
    outFile.write("\n", 1);
    outFile.flush();
}

void Console::error(const QString &line)
{
    err << line << '\n';
    err.flush();
}
