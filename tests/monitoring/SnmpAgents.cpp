/*
 * Runs snmpd and snmptrapd as child processes and talks to them through the Net-SNMP command line
 * tools, turning the text these print into lists and maps. The constructor picks both ports, and
 * startAgent() writes the trap port into snmpd's configuration, so the two daemons may be started
 * in either order. Queries go through run(), which gives every tool the daemons' own environment()
 * and reports any failure as empty text. Notifications take another way: snmptrapd writes them to
 * a log in the temporary folder, and traps() parses that log afresh on each call.
 */
#include "SnmpAgents.h"

#include "MonitorProcess.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>
#include <QtCore/QThread>
#include <csignal>
#include <sys/types.h>

namespace {

// False only when the file cannot be opened. The QFile closes as it goes out of scope, so a daemon
// started afterwards reads the complete text.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    return true;
}

// Returns at once for a process that is not running, so stopAgent() followed by the destructor is
// harmless.
void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        // SIGKILL cannot be caught or ignored; the second wait collects the process before its
        // QProcess is destroyed.
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

SnmpAgents::SnmpAgents()
{
    agentPort = freeLoopbackPort();
    trapPort = freeLoopbackPort();
    // freeLoopbackPort() reserves nothing and may return the same number twice; with equal ports
    // the second daemon could not bind its socket.
    while (trapPort == agentPort)
        trapPort = freeLoopbackPort();
    QDir(directory.path()).mkpath(QStringLiteral("persist"));
}

SnmpAgents::~SnmpAgents()
{
    // A process held by SIGSTOP does not act on SIGTERM until it is continued; without this,
    // stopProcess() would wait its full 5 seconds and then kill. Both daemons end here in the
    // body, before the members go and QTemporaryDir removes the folder they write to.
    pauseAgent(false);
    stopProcess(agent);
    stopProcess(trapReceiver);
}

QString SnmpAgents::mibDirectories()
{
    // The two macros are string literals from the build, joined at compile time with the colon
    // that separates directories in MIBDIRS.
    return QStringLiteral(TARSEL_MIB_DIRECTORY ":" TARSEL_STANDARD_MIBS);
}

QString SnmpAgents::agentxSocket() const
{
    // The same path goes into snmpd.conf and is polled by startAgent(), and a subagent has to
    // connect to it.
    return directory.filePath(QStringLiteral("master"));
}

QProcessEnvironment SnmpAgents::environment() const
{
    // No system configuration, no persistent state outside the test's folder, and only the MIBs
    // of the test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SNMPCONFPATH"), directory.path());
    env.insert(QStringLiteral("SNMP_PERSISTENT_DIR"),
               directory.filePath(QStringLiteral("persist")));
    env.insert(QStringLiteral("MIBDIRS"), mibDirectories());
    // Names in queries are qualified with this module, and the short names in the output, which
    // walk() and traps() rely on, come from it.
    env.insert(QStringLiteral("MIBS"), QStringLiteral("TARSEL-MONITOR-MIB"));
    return env;
}

bool SnmpAgents::startAgent()
{
    const QString conf = directory.filePath(QStringLiteral("snmpd.conf"));
    // The first placeholder is the AgentX socket, the second the port snmptrapd listens on. The
    // community "public" must match the one in toolArguments().
    writeFile(conf,
              QStringLiteral("master agentx\n"
                             "agentXSocket %1\n"
                             "rocommunity public 127.0.0.1\n"
                             "trap2sink 127.0.0.1:%2 public\n")
                  .arg(agentxSocket())
                  .arg(trapPort));
    agent.setProcessEnvironment(environment());
    agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -f snmpd stays in the foreground, so the process QProcess knows is the daemon itself;
    // pauseAgent() and stopProcess() depend on that. -C with -c makes it read this configuration
    // alone.
    agent.start(QStringLiteral("/usr/sbin/snmpd"),
                {QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-c"), conf,
                 QStringLiteral("-Lf"), directory.filePath(QStringLiteral("snmpd.log")),
                 QStringLiteral("udp:127.0.0.1:%1").arg(agentPort)});
    if (!agent.waitForStarted()) {
        error
            = QStringLiteral("snmpd did not start (Debian package snmpd): ") + agent.errorString();
        return false;
    }
    // Ready once its socket for the subagents is there and it answers.
    for (int i = 0; i < 100; ++i) {
        // The socket is checked first, so no snmpget is spent waiting on an agent that is not
        // there yet. The OID is sysUpTime.0, given as a number because only the test's MIB is
        // loaded. The pauses alone add up to 100 x 50 ms = 5 s.
        if (QFile::exists(agentxSocket())
            && !run(QStringLiteral("snmpget"),
                    toolArguments() << QStringLiteral("1.3.6.1.2.1.1.3.0"))
                    .isEmpty())
            return true;
        QThread::msleep(50);
    }
    error = QStringLiteral("snmpd did not answer");
    return false;
}

void SnmpAgents::stopAgent()
{
    pauseAgent(false);
    stopProcess(agent);
}

void SnmpAgents::pauseAgent(bool paused)
{
    // Without a running process processId() is 0, and kill() with 0 would signal the test's whole
    // process group.
    if (agent.state() == QProcess::Running)
        ::kill(pid_t(agent.processId()), paused ? SIGSTOP : SIGCONT);
}

bool SnmpAgents::startTrapReceiver()
{
    const QString conf = directory.filePath(QStringLiteral("snmptrapd.conf"));
    // Without this line snmptrapd drops notifications it has no authorization rule for.
    writeFile(conf, QStringLiteral("disableAuthorization yes\n"));
    trapReceiver.setProcessEnvironment(environment());
    trapReceiver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The -F format puts each notification on a line starting with "TRAP ", which is how traps()
    // tells them from the daemon's own messages.
    trapReceiver.start(QStringLiteral("/usr/sbin/snmptrapd"),
                       {QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-c"), conf,
                        QStringLiteral("-Lf"), directory.filePath(QStringLiteral("traps.log")),
                        QStringLiteral("-OQs"), QStringLiteral("-F"), QStringLiteral("TRAP %v\n"),
                        QStringLiteral("udp:127.0.0.1:%1").arg(trapPort)});
    if (!trapReceiver.waitForStarted()) {
        error = QStringLiteral("snmptrapd did not start (Debian package snmptrapd): ")
            + trapReceiver.errorString();
        return false;
    }
    // Nothing can be asked of snmptrapd, so its version line in the log serves as the sign that it
    // is up.
    for (int i = 0; i < 100; ++i) {
        QFile log(directory.filePath(QStringLiteral("traps.log")));
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains("NET-SNMP version"))
            return true;
        QThread::msleep(50);
    }
    error = QStringLiteral("snmptrapd did not come up");
    return false;
}

QStringList SnmpAgents::toolArguments() const
{
    // No retries and a 2 second timeout make a query to a paused agent fail soon. -OQsU prints
    // "name = value" without types, module names or units, the form the parsers expect. The
    // address comes last because callers append the OID.
    return {QStringLiteral("-v2c"),
            QStringLiteral("-c"),
            QStringLiteral("public"),
            QStringLiteral("-r"),
            QStringLiteral("0"),
            QStringLiteral("-t"),
            QStringLiteral("2"),
            QStringLiteral("-OQsU"),
            QStringLiteral("127.0.0.1:%1").arg(agentPort)};
}

QString SnmpAgents::run(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    // A tool that could not be started also fails the wait, so it gives the same empty result as a
    // timeout or an error exit.
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0)
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QStringList SnmpAgents::walkLines(const QString &oid, qint64 *elapsedMs, bool bulk)
{
    QElapsedTimer timer;
    timer.start();
    const QString out = run(bulk ? QStringLiteral("snmpbulkwalk") : QStringLiteral("snmpwalk"),
                            toolArguments() << QStringLiteral("TARSEL-MONITOR-MIB::%1").arg(oid));
    // The time includes starting the tool, and is set even when the walk failed and the list is
    // empty.
    if (elapsedMs)
        *elapsedMs = timer.elapsed();
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QMap<QString, QString> SnmpAgents::walk(const QString &oid)
{
    QMap<QString, QString> values;
    for (const QString &line : walkLines(oid)) {
        // The first " = " ends the name, so a value that contains one itself stays whole.
        const int equals = line.indexOf(QStringLiteral(" = "));
        // An empty subtree: snmpwalk asks for the subtree's own OID and prints the refusal.
        if (equals < 0 || line.contains(QStringLiteral("No Such")))
            continue;
        QString value = line.mid(equals + 3).trimmed();
        // A quoted "Tarsel-X" is 10 characters long, of which mid(1, 8) keeps the inner 8. The
        // size check keeps a lone quote from counting as both ends.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"'))
            && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        values.insert(line.left(equals), value);
    }
    return values;
}

QString SnmpAgents::get(const QString &instance)
{
    const QString out
        = run(QStringLiteral("snmpget"),
              toolArguments() << QStringLiteral("TARSEL-MONITOR-MIB::%1").arg(instance));
    const int equals = out.indexOf(QStringLiteral(" = "));
    if (equals < 0 || out.contains(QStringLiteral("No Such")))
        return QString();
    QString value = out.mid(equals + 3).trimmed();
    if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

QStringList SnmpAgents::traps()
{
    QFile log(directory.filePath(QStringLiteral("traps.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("TRAP ")))
            continue;
        // Without the standard SNMPv2-MIB loaded sysUpTime and snmpTrapOID are numbers: the
        // notification is the one value that names a TARSEL-MONITOR-MIB object.
        QStringList parts;
        // snmptrapd separates the bindings of %v with tabs; mid(5) first drops the "TRAP " prefix.
        for (const QString &binding : line.mid(5).split(QLatin1Char('\t'))) {
            const int equals = binding.indexOf(QStringLiteral(" = "));
            const QString value = binding.mid(equals + 3).trimmed();
            // Putting the notification's name in front gives each line the same start wherever the
            // binding stood; bindings that are neither this nor a tarsel object, such as the
            // uptime, are dropped.
            if (value == QLatin1String("tarselAlarmRaised")
                || value == QLatin1String("tarselAlarmCleared"))
                parts.prepend(value);
            else if (binding.startsWith(QStringLiteral("tarsel")))
                parts << binding.trimmed();
        }
        lines << parts.join(QLatin1Char(' '));
    }
    return lines;
}

QStringList SnmpAgents::readableObjects()
{
    // snmptranslate -Tz lists every name of the MIB; the tree view (-Tp) tells the accessible.
    QStringList objects;
    const QString tree = run(QStringLiteral("snmptranslate"),
                             {QStringLiteral("-Tp"), QStringLiteral("-IR"),
                              QStringLiteral("TARSEL-MONITOR-MIB::tarselMonitorMIB")});
    // "-R--" is the tree's mark for read-only objects, followed by the type and the name: from
    // "-R-- String tarselChassisModel(" it captures tarselChassisModel. Tables, rows and other
    // nodes without that mark do not match.
    static const QRegularExpression readable(QStringLiteral("-R-- \\S+\\s+(tarsel\\w+)\\("));
    for (const QString &line : tree.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = readable.match(line);
        if (match.hasMatch())
            objects << match.captured(1);
    }
    return objects;
}
