#include "Console.h"

Console::Console()
{
    outFile.open(stdout, QIODevice::WriteOnly);
    errFile.open(stderr, QIODevice::WriteOnly);
    setUpStreams();
}

void Console::flushOutput()
{
    out.flush();
    if (out.status() != QTextStream::Ok || !outFile.flush() || outFile.error() != QFile::NoError)
        failed = true;
}

bool Console::outputFailed()
{
    if (!failed && readerGone())
        failed = true;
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

void Console::printJson(const QByteArray &compactJson)
{
    flushOutput();
    // UTF-8 either way: a Windows console is given it as text.
    if (outText->write(compactJson) != compactJson.size() || outText->write("\n", 1) != 1)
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
