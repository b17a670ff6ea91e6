#pragma once

#include <QtCore/QStringList>
#include <memory>

class QCommandLineParser;

// The program's options. They are read before any window exists, so help, version and mistakes
// are answered in a terminal without a display.
class CommandLine
{
public:
    enum Outcome { Run, ShowHelp, ShowVersion, Mistake };

    CommandLine();
    CommandLine(CommandLine &&) noexcept;
    CommandLine &operator=(CommandLine &&) noexcept;
    ~CommandLine();

    // The process arguments, program name first. Needs a QCoreApplication for the help text.
    Outcome parse(const QStringList &arguments);
    QString helpText() const;
    // The long names of every option the program takes, without dashes.
    static QStringList optionNames();
    QString versionText() const;
    // What was wrong, and where to look, for Mistake.
    QString errorText() const;

    QStringList ports;
    QStringList excludedPorts;
    QStringList simulatedModels;
    bool noSystemPorts = false;
    bool noNotifications = false;
    QString language; // --language: "ru", "en", or empty when not given

    // The arguments without Qt's own options (-platform xcb, -style fusion, ...), which the
    // application object takes later.
    static QStringList withoutQtOptions(const QStringList &arguments);

private:
    std::unique_ptr<QCommandLineParser> parser;
    QString error;
};
