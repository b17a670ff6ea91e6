#include "Console.h"

#include <cstdio>

Console::Console()
{
    outFile.open(stdout, QIODevice::WriteOnly);
    errFile.open(stderr, QIODevice::WriteOnly);
    out.setDevice(&outFile);
    err.setDevice(&errFile);
}

void Console::print(const QString &line)
{
    out << line << '\n';
    out.flush();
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
