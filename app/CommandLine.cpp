/*
 * Reads the program's arguments into public fields and builds the texts that answer help, version
 * and mistakes; printing is left to the caller. The parser gets the option table when the object
 * is built. parse() drops the options meant for Qt, lets the parser read the rest, then checks the
 * values it returns. Its result says which text is wanted: errorText() after Mistake, helpText()
 * after ShowHelp, versionText() after ShowVersion. The option fields are complete after Run; other
 * results can leave some at their earlier values.
 */
#include "CommandLine.h"

#include "Language.h"
#include "Simulation.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>

namespace {

// The options are registered under these names and parse() looks them up by the same ones. They
// are built at start-up, so no CommandLine may be created while another file's static objects are
// being initialized.
const QString PortName = QStringLiteral("port");
const QString ExcludePortName = QStringLiteral("exclude-port");
const QString NoSystemPortsName = QStringLiteral("no-system-ports");
const QString SimulateName = QStringLiteral("simulate");
const QString NoNotificationsName = QStringLiteral("no-notifications");
const QString LanguageName = QStringLiteral("language");

// The program's own options; help and version come from the parser.
QList<QCommandLineOption> programOptions()
{
    // An entry with a third string takes a value, and that string stands for the value in the
    // parser's own help; an entry with two strings is a flag. So --port needs a path after it,
    // while --no-system-ports takes nothing.
    return {
        {PortName,
         QStringLiteral("Also scan this serial device path after the system's ports (repeatable)."),
         QStringLiteral("path")},
        {ExcludePortName,
         QStringLiteral("Never open this port, by its name or any path of the same device "
                        "(repeatable; adds to settings.ini's list)."),
         QStringLiteral("path")},
        {NoSystemPortsName,
         QStringLiteral("Scan only the ports given with --port and the simulated chassis, none of "
                        "the system's ports.")},
        {SimulateName,
         QStringLiteral("Start simulated chassis inside the program and scan their ports, e.g. "
                        "tarselx,tarsel (Linux and macOS)."),
         QStringLiteral("models")},
        {NoNotificationsName,
         QStringLiteral("Raise no desktop notifications of alarms (also [notifications] "
                        "enabled=false in settings.ini).")},
        {LanguageName,
         QStringLiteral("The language of the window: ru or en (also language= in settings.ini; "
                        "else the system's)."),
         QStringLiteral("language")},
    };
}

} // namespace

CommandLine::CommandLine()
    : parser(std::make_unique<QCommandLineParser>())
{
    parser->setApplicationDescription(QStringLiteral(
        "Control of Tarsel and Tarsel-X demodulator chassis on the computer's serial ports.\n"
        "Without options every serial port of the system is searched for chassis, except the\n"
        "ports listed under [ports] exclude= in settings.ini in the working directory."));
    parser->addHelpOption();
    parser->addVersionOption();
    // The table must cover the names parse() asks for: the parser answers a query for an
    // unregistered name with a warning and "not set".
    parser->addOptions(programOptions());
}

QStringList CommandLine::optionNames()
{
    QStringList names {QStringLiteral("help"), QStringLiteral("version")};
    // Read from the same table the parser gets, so an option added there appears here by itself.
    // The options there have a single name each, so the last name is that one.
    for (const QCommandLineOption &option : programOptions())
        names << option.names().constLast();
    return names;
}

// Defaulted here because the header only declares QCommandLineParser, and destroying the
// unique_ptr needs the complete type. A moved-from object has no parser, so parse() must not be
// called on it until another object is moved in.
CommandLine::CommandLine(CommandLine &&) noexcept = default;
CommandLine &CommandLine::operator=(CommandLine &&) noexcept = default;
CommandLine::~CommandLine() = default;

CommandLine::Outcome CommandLine::parse(const QStringList &arguments)
{
    // The parser's parse() only reports failure, where process() would print and end the program.
    // An unknown option stops here, so --help beside one is still a Mistake.
    if (!parser->parse(withoutQtOptions(arguments))) {
        error = parser->errorText();
        return Mistake;
    }
    // Asked before the checks below, so --help with a stray argument or an unknown language still
    // shows the help. With both options given, help wins over version.
    if (parser->isSet(QStringLiteral("help")) || parser->isSet(QStringLiteral("help-all")))
        return ShowHelp;
    if (parser->isSet(QStringLiteral("version")))
        return ShowVersion;
    if (!parser->positionalArguments().isEmpty()) {
        error = QCoreApplication::translate("CommandLine", "Лишний аргумент «%1».")
                    .arg(parser->positionalArguments().constFirst());
        return Mistake;
    }
    language = parser->value(LanguageName);
    // An option left out gives an empty language, which is allowed; isSet() keeps that case out of
    // the check. Given twice, the last value counts.
    if (parser->isSet(LanguageName) && !Language::known().contains(language)) {
        error = QCoreApplication::translate("CommandLine", "Неизвестный язык «%1»: ru или en")
                    .arg(language);
        return Mistake;
    }
    ports = parser->values(PortName);
    excludedPorts = parser->values(ExcludePortName);
    noSystemPorts = parser->isSet(NoSystemPortsName);
    noNotifications = parser->isSet(NoNotificationsName);
    // Several --simulate options add up, so the list is emptied first, or a second parse() would
    // extend the old one. "--simulate tarselx,,tarsel --simulate tarsel" gives tarselx, tarsel,
    // tarsel: the empty part is dropped, the repeat is kept.
    simulatedModels.clear();
    for (const QString &value : parser->values(SimulateName))
        simulatedModels += value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parser->isSet(SimulateName)) {
        error = Simulation::checkModels(simulatedModels);
        if (!error.isEmpty())
            return Mistake;
    }
    return Run;
}

// Written by hand, apart from the descriptions in programOptions(), so a new option or exit code
// has to be added here as well.
QString CommandLine::helpText() const
{
    // Russian, as the window and tarselctl --help; option names stay as they are typed.
    return QCoreApplication::translate(
        "CommandLine",
        "Использование: tarsel-control [параметры]\n"
        "\n"
        "Управление шасси демодуляторов Tarsel и Tarsel-X на последовательных портах\n"
        "компьютера. Без параметров ищет шасси на всех портах системы, кроме портов\n"
        "из [ports] exclude= в settings.ini рабочей папки.\n"
        "\n"
        "Параметры:\n"
        "  --port ПУТЬ          опрашивать и этот порт, после портов системы\n"
        "                       (можно повторять)\n"
        "  --exclude-port ПУТЬ  никогда не открывать этот порт, по имени или любому пути\n"
        "                       того же устройства (можно повторять; добавляется к\n"
        "                       списку settings.ini)\n"
        "  --no-system-ports    не опрашивать порты системы, только заданные --port и\n"
        "                       имитацию\n"
        "  --simulate МОДЕЛИ    запустить имитацию устройств, например tarselx,tarsel\n"
        "                       (Linux и macOS)\n"
        "  --no-notifications   не показывать уведомления об авариях на рабочем столе\n"
        "                       (как [notifications] enabled=false в settings.ini)\n"
        "  --language ЯЗЫК      язык окна: ru или en (как language= в settings.ini;\n"
        "                       без них язык системы)\n"
        "  -h, --help           эта справка\n"
        "  -v, --version        версия программы\n"
        "\n"
        "Коды завершения:\n"
        "  0  окно закрыто (или --help, --version)\n"
        "  1  имитация не запустилась\n"
        "  2  неверная командная строка\n");
}

QString CommandLine::versionText() const
{
    return QStringLiteral("tarsel-control %1\n").arg(QCoreApplication::applicationVersion());
}

QString CommandLine::errorText() const
{
    return error + QLatin1Char('\n')
        + QCoreApplication::translate("CommandLine", "Справка: tarsel-control --help")
        + QLatin1Char('\n');
}

// Copies what is not Qt's, in its order. Of "tarsel-control -platform xcb --port /dev/ttyS0
// -style=fusion -sync" it keeps "tarsel-control --port /dev/ttyS0". Left in, -platform would be an
// unknown option to the parser.
QStringList CommandLine::withoutQtOptions(const QStringList &arguments)
{
    // The options QGuiApplication and QApplication take themselves, with one or two dashes.
    static const QStringList withValue
        = {QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
           QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
           QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
           QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
           QStringLiteral("display"),         QStringLiteral("geometry"),
           QStringLiteral("style"),           QStringLiteral("stylesheet"),
           QStringLiteral("title"),           QStringLiteral("name")};
    static const QStringList flags
        = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
           QStringLiteral("dograb"), QStringLiteral("sync")};
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The separator is kept too, so the parser also stops looking for options there: a -style
        // after it is reported as an extra argument.
        if (argument == QLatin1String("--")) {
            kept += arguments.mid(i); // the rest is not options
            break;
        }
        // The first argument is the program name, which the parser skips, so it has to stay
        // whatever it looks like.
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        const QString option = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const int equals = option.indexOf(QLatin1Char('='));
        // With "=" the value sits in the same argument, so just that one is dropped. Flags are not
        // looked up here: -sync=1 stays and the parser refuses it.
        if (equals >= 0) {
            if (withValue.contains(option.left(equals)))
                continue;
        } else if (withValue.contains(option)) {
            // For an option at the very end this steps past the list, which ends the loop.
            ++i; // and its value
            continue;
        } else if (flags.contains(option)) {
            continue;
        }
        kept << argument;
    }
    return kept;
}
