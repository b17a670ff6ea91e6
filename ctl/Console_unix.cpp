#include "Console.h"

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

void Console::setUpStreams()
{
    out.setDevice(&outFile);
    err.setDevice(&errFile);
    // A reader that went away must show as a failed write, which the command answers with its
    // exit code, not as a signal that ends the process halfway through a chassis exchange.
    ::signal(SIGPIPE, SIG_IGN);
}

bool Console::readerGone() const
{
    // A pipe whose reader has gone reports an error before anything is written to it.
    pollfd output {fileno(stdout), 0, 0};
    return ::poll(&output, 1, 0) > 0 && (output.revents & (POLLERR | POLLHUP));
}

bool Console::isTerminal() const
{
    return ::isatty(fileno(stdout));
}
