#pragma once

#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

// Debian's snmpd (the AgentX master) and snmptrapd, each started on 127.0.0.1 with a free UDP
// port and a configuration of its own in a temporary folder, no system configuration, the AgentX
// socket in that folder; and snmpwalk/snmpget with TARSEL-MONITOR-MIB loaded. Stopped with the
// object.
class SnmpAgents
{
public:
    SnmpAgents();
    ~SnmpAgents();

    QString agentxSocket() const;
    // False with errorString() when the daemon did not come up.
    bool startAgent();
    void stopAgent();
    // SIGSTOP (true) or SIGCONT (false) to snmpd: a master that keeps its sessions and answers
    // nothing. The destructor continues it before stopping it.
    void pauseAgent(bool paused);
    bool startTrapReceiver();
    QString errorString() const { return error; }

    // "tarselChassisModel.1" -> "Tarsel-X" for every instance below `oid` (a name of the MIB).
    QMap<QString, QString> walk(const QString &oid = QStringLiteral("tarselMonitorMIB"));
    // The walk's lines as snmpwalk printed them, and the time it took.
    // With `bulk`, snmpbulkwalk (GETBULK, as managers walk tables).
    QStringList walkLines(const QString &oid, qint64 *elapsedMs = nullptr, bool bulk = false);
    // The value of one instance; empty when there is none.
    QString get(const QString &instance);
    // Every notification received so far, one line each: "tarselAlarmRaised tarselChassisSerial.1
    // = PSN000012345 tarselAlarmChassis.1 = 1 ...".
    QStringList traps();
    // Every object the MIB defines that a manager can read (MAX-ACCESS read-only).
    QStringList readableObjects();

    // Where the MIB and the standard modules it imports are found.
    static QString mibDirectories();

private:
    QStringList toolArguments() const;
    QProcessEnvironment environment() const;
    QString run(const QString &program, const QStringList &arguments);

    QTemporaryDir directory;
    QProcess agent;
    QProcess trapReceiver;
    quint16 agentPort = 0;
    quint16 trapPort = 0;
    QString error;
};
