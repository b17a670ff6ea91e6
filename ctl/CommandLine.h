#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

// What one run of tarselctl was asked to do.
struct Invocation
{
    QString command;
    QStringList arguments; // the command's own positional arguments
    QStringList extraPorts; // --port, scanned after the system's ports
    QStringList excludedPorts; // --exclude-port, never opened
    bool systemPorts = true; // false with --no-system-ports
    QStringList simulatedModels; // --simulate
    bool json = false;
    bool store = false;
    bool dryRun = false;
    bool allowDowngrade = false;
    bool allowReinstall = false;
    // monitor
    QString metricsListen; // ADDRESS:PORT of the /metrics server; empty: none
    QString metricsAllow; // --metrics-allow, as the HTTP server's access list; empty: everyone
    QString metricsTextfile; // file for node_exporter's textfile collector; empty: none
    QString logDirectory; // where "logs" goes; empty: as the window chooses
    QStringList forgetSerials; // --forget: chassis the monitor stops remembering
    bool snmp = false; // --snmp (or --snmp-agentx): an AgentX subagent of the machine's agent
    QString snmpAgentx; // --snmp-agentx: the master's AgentX socket; empty: the default
    // check: the slots looked at (bit i = slot i)
    quint16 slotMask = 0xFFFF;
    bool slotsNamed = false; // --slots given: each of those slots must hold a module
    bool recover = false; // update-firmware: the boot loader already waits for blocks
    QString language; // --language: "ru", "en", or empty when not given
    // --settings: the settings file read for the exclusions, the remote ports and the language;
    // "settings.ini" of the working directory without it.
    QString settingsFile = QStringLiteral("settings.ini");
    bool settingsNamed = false;
};

// Reads the command line: global options, a command and its arguments and options, in any order.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
public:
    enum Outcome { Run, Help, Version, Error };

    Outcome parse(const QStringList &arguments);
    const Invocation &invocation() const { return parsed; }
    // Why the command line was refused.
    QString errorText() const { return error; }

    // The settings file a command line names with --settings, read before it is parsed (the
    // language of the messages comes from it); "settings.ini" without one.
    static QString settingsFileIn(const QStringList &arguments);

    static QString helpText();
    // The long names of every option, without dashes.
    static QStringList optionNames();
    // One command's part of the help: its lines, the meaning of PORT, its own options and the
    // exit codes. Empty for an unknown command.
    static QString helpText(const QString &command);
    // The command whose help was asked for (`help CMD`, `CMD --help`); empty for the whole help.
    QString helpTopic() const { return topic; }

private:
    Outcome fail(const QString &text);

    Invocation parsed;
    QString error;
    QString topic;
};
