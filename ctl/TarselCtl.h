#pragma once

#include <QtCore/QStringList>

// The command-line program: reads the arguments, starts simulated chassis when asked, runs one
// command and returns its exit code (ExitCode). Needs a QCoreApplication.
namespace TarselCtl {

int run(const QStringList &arguments);

} // namespace TarselCtl
