/*
 * Starts the tarselctl executable with given arguments, waits for it within a time limit and
 * returns its exit code and decoded output, with a helper that builds the port arguments.
 */
#include "CtlRun.h"

QStringList CtlResult::outLines() const
{
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString ctlPath()
{
    return QStringLiteral(TARSELCTL_PATH);
}

CtlResult runCtl(const QStringList &arguments, const QString &workingDirectory, int timeoutMs,
                 const QProcessEnvironment &environment)
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(ctlPath(), arguments);
    CtlResult result;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        // Lets the kill take effect first, so the exit status and output read below are final.
        process.waitForFinished();
    }
    // A run ended by a signal, such as the kill above, gives -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QStringList onlyPorts(const QStringList &paths)
{
    // An empty list leaves just this switch; one path "p" gives "--no-system-ports --port p".
    QStringList arguments {QStringLiteral("--no-system-ports")};
    for (const QString &path : paths)
        arguments << QStringLiteral("--port") << path;
    return arguments;
}
