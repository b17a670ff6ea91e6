/*
 * Turns the argument list of tarselctl into an Invocation, or into a request for help or the
 * version, or a refusal with its text. parse() lets Qt split the arguments, answers help and
 * version requests, then checks the command against a table of argument counts and permitted
 * options before it copies values into the invocation. settingsFileIn() scans the raw arguments on
 * its own, because the language of the messages has to be known before parse() can report
 * anything. The help for one command is cut out of the whole help text, so the layout and wording
 * of that text steer the code that reads it.
 */
#include "CommandLine.h"

#include "Language.h"
#include "MetricsHttpServer.h"

#include <QtCore/QCommandLineParser>

namespace {

// What parse() checks a command against: how many arguments may follow its name, and which of the
// options shared through this table it accepts. The options of monitor and check are not here;
// parse() ties those to the command's name.
struct CommandShape
{
    const char *name;
    // The counts leave out the command itself, which parse() has already taken off the list.
    int minArguments;
    int maxArguments; // -1: no limit
    bool json;
    bool store;
    bool dryRun;
    // One flag for three options: --allow-downgrade, --allow-reinstall and --recover.
    bool firmwareFlags;
};

// "set" needs three arguments (port, slot and at least one NAME=VALUE) and takes any number of
// further pairs, hence -1. "help" has no row, so parse() must deal with that word before it looks
// a command up.
const CommandShape commands[] = {
    {"list", 0, 0, true, false, false, false},
    {"info", 1, 1, true, false, false, false},
    {"watch", 1, 1, true, false, false, false},
    {"set", 3, -1, false, true, false, false},
    {"backup", 2, 2, false, false, false, false},
    {"restore", 2, 2, false, false, true, false},
    {"update-firmware", 2, 2, false, false, false, true},
    {"monitor", 0, 0, false, false, false, false},
    {"check", 1, 1, false, false, false, false},
};

// Exact, case-sensitive match. The pointer leads into the static table, so callers may keep it; an
// unknown name gives null, which they have to test for.
const CommandShape *findCommand(const QString &name)
{
    for (const CommandShape &shape : commands)
        if (name == QLatin1String(shape.name))
            return &shape;
    return nullptr;
}

// Every option tarselctl takes; the commands each allow only theirs.
struct Options
{
    // The long name stands last: optionNames() takes the last name of an option as its long one.
    // An option built with a third argument expects a value; one without it is a plain switch.
    const QCommandLineOption help {QStringList {QStringLiteral("h"), QStringLiteral("help")}};
    const QCommandLineOption version {QStringList {QStringLiteral("v"), QStringLiteral("version")}};
    const QCommandLineOption port {QStringLiteral("port"), QString(), QStringLiteral("path")};
    const QCommandLineOption excludePort {QStringLiteral("exclude-port"), QString(),
                                          QStringLiteral("path")};
    const QCommandLineOption noSystemPorts {QStringLiteral("no-system-ports")};
    const QCommandLineOption simulate {QStringLiteral("simulate"), QString(),
                                       QStringLiteral("models")};
    const QCommandLineOption json {QStringLiteral("json")};
    const QCommandLineOption store {QStringLiteral("store")};
    const QCommandLineOption dryRun {QStringLiteral("dry-run")};
    const QCommandLineOption allowDowngrade {QStringLiteral("allow-downgrade")};
    const QCommandLineOption allowReinstall {QStringLiteral("allow-reinstall")};
    const QCommandLineOption metricsListen {QStringLiteral("metrics-listen"), QString(),
                                            QStringLiteral("address")};
    const QCommandLineOption metricsTextfile {QStringLiteral("metrics-textfile"), QString(),
                                              QStringLiteral("path")};
    const QCommandLineOption noMetricsListen {QStringLiteral("no-metrics-listen")};
    const QCommandLineOption metricsAllow {QStringLiteral("metrics-allow"), QString(),
                                           QStringLiteral("list")};
    const QCommandLineOption logDir {QStringLiteral("log-dir"), QString(), QStringLiteral("path")};
    const QCommandLineOption forget {QStringLiteral("forget"), QString(), QStringLiteral("serial")};
    const QCommandLineOption slots {QStringLiteral("slots"), QString(), QStringLiteral("list")};
    const QCommandLineOption recover {QStringLiteral("recover")};
    const QCommandLineOption language {QStringLiteral("language"), QString(),
                                       QStringLiteral("language")};
    const QCommandLineOption settings {QStringLiteral("settings"), QString(),
                                       QStringLiteral("path")};
    const QCommandLineOption snmp {QStringLiteral("snmp")};
    const QCommandLineOption snmpAgentx {QStringLiteral("snmp-agentx"), QString(),
                                         QStringLiteral("socket")};

    // Both the parser's registration and optionNames() draw on this list. An option declared above
    // but left out here would be refused as unknown on the command line.
    QList<QCommandLineOption> all() const
    {
        return {help,           version,         port,
                excludePort,    noSystemPorts,   simulate,
                json,           store,           dryRun,
                allowDowngrade, allowReinstall,  recover,
                metricsListen,  metricsTextfile, noMetricsListen,
                logDir,         forget,          slots,
                snmp,           snmpAgentx,      language,
                metricsAllow,   settings};
    }
};

} // namespace

// A small scan that keeps to the parser's conventions: the last --settings wins, as with
// QCommandLineParser::value(), and both the separate and the "=" form are read.
QString CommandLine::settingsFileIn(const QStringList &arguments)
{
    QString file = QStringLiteral("settings.ini");
    // Index 0 is the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // "--" ends the options; whatever follows is positional, even if it reads "--settings".
        if (argument == QLatin1String("--"))
            break;
        // The spelling with one dash counts too, because parse() has the parser treat single-dash
        // words as long options.
        for (const QLatin1String name : {QLatin1String("--settings"), QLatin1String("-settings")}) {
            // A --settings at the very end, without a value, is passed over here; parse() reports
            // it later. In the other form the name and the "=" are cut off: for
            // "--settings=/etc/a.ini" the name has 10 characters, so mid(11) leaves "/etc/a.ini".
            if (argument == name && i + 1 < arguments.size())
                file = arguments.at(i + 1);
            else if (argument.startsWith(name + QLatin1Char('=')))
                file = argument.mid(name.size() + 1);
        }
    }
    return file;
}

QStringList CommandLine::optionNames()
{
    QStringList names;
    // all() returns its list by value, so the loop's list outlives the temporary Options it came
    // from.
    for (const QCommandLineOption &option : Options().all())
        names << option.names().constLast();
    return names;
}

// The order of the checks matters: language first, then help and version, which need no valid
// command, then the command, its argument count, its options and last their values. Fields are
// filled in along the way, so after any outcome but Run the invocation may be only partly set.
CommandLine::Outcome CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Makes "-json" mean --json; by default Qt would read it as the bundled short options j, s, o
    // and n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The references below point into this object, which therefore has to live as long as the
    // function uses them.
    const Options options;
    const QCommandLineOption &help = options.help;
    const QCommandLineOption &version = options.version;
    const QCommandLineOption &port = options.port;
    const QCommandLineOption &excludePort = options.excludePort;
    const QCommandLineOption &noSystemPorts = options.noSystemPorts;
    const QCommandLineOption &simulate = options.simulate;
    const QCommandLineOption &json = options.json;
    const QCommandLineOption &store = options.store;
    const QCommandLineOption &dryRun = options.dryRun;
    const QCommandLineOption &allowDowngrade = options.allowDowngrade;
    const QCommandLineOption &allowReinstall = options.allowReinstall;
    const QCommandLineOption &metricsListen = options.metricsListen;
    const QCommandLineOption &metricsTextfile = options.metricsTextfile;
    const QCommandLineOption &metricsAllow = options.metricsAllow;
    const QCommandLineOption &noMetricsListen = options.noMetricsListen;
    const QCommandLineOption &logDir = options.logDir;
    const QCommandLineOption &forget = options.forget;
    const QCommandLineOption &slots = options.slots;
    const QCommandLineOption &recover = options.recover;
    const QCommandLineOption &snmp = options.snmp;
    const QCommandLineOption &snmpAgentx = options.snmpAgentx;
    parser.addOptions(options.all());
    // parse() only reports an unknown option or a missing value. QCommandLineParser::process()
    // would print the message and end the program itself, leaving the caller no outcome to act on.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    parsed.settingsNamed = parser.isSet(options.settings);
    // Without the option the field keeps its default, "settings.ini"; an unconditional copy would
    // overwrite that with an empty string.
    if (parsed.settingsNamed)
        parsed.settingsFile = parser.value(options.settings);
    parsed.language = parser.value(options.language);
    // Tested only when the option was given, since an empty language means "not given". This comes
    // before the help, so a request for help in an unknown language is refused as well.
    if (parser.isSet(options.language) && !Language::known().contains(parsed.language))
        return fail(tr("Неизвестный язык «%1»: ru или en").arg(parsed.language));
    QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty() && positional.constFirst() == QLatin1String("help")) {
        // The list still holds the word "help" itself, so two entries are the most allowed: "help
        // check" passes, "help check list" does not.
        if (positional.size() > 2)
            return fail(tr("Неверное число аргументов команды help"));
        // value() yields an empty string for a bare "help", which stands for the whole help.
        topic = positional.value(1);
        if (!topic.isEmpty() && !findCommand(topic))
            return fail(tr("Неизвестная команда: %1").arg(topic));
        return Help;
    }
    // Comes before the argument count is checked, so "set --help" works without a port or slot.
    // Unlike "help NAME", an unknown command is no error here: the topic stays empty and the whole
    // help is shown.
    if (parser.isSet(help)) {
        if (!positional.isEmpty() && findCommand(positional.constFirst()))
            topic = positional.constFirst();
        return Help;
    }
    if (parser.isSet(version))
        return Version;

    if (positional.isEmpty())
        return fail(tr("Не указана команда"));
    // Taking the name off leaves just the command's own arguments, the ones the table counts.
    parsed.command = positional.takeFirst();
    parsed.arguments = positional;
    const CommandShape *shape = findCommand(parsed.command);
    if (!shape)
        return fail(tr("Неизвестная команда: %1").arg(parsed.command));
    // A negative maximum switches the upper test off: "set" with two arguments fails, with ten it
    // passes, while "info" is refused with two.
    if (parsed.arguments.size() < shape->minArguments
        || (shape->maxArguments >= 0 && parsed.arguments.size() > shape->maxArguments))
        return fail(tr("Неверное число аргументов команды %1").arg(parsed.command));

    // Refuses an option that is valid as such but foreign to the command. It reads parsed.command,
    // so it may be called only once that is set.
    const auto refuse = [this](const QString &option) {
        return fail(tr("Параметр --%1 не относится к команде %2").arg(option, parsed.command));
    };
    // From here on an option that does not fit the command is an error rather than being ignored,
    // so a user who types "info PORT --store" learns that nothing would be stored.
    if (parser.isSet(json) && !shape->json)
        return refuse(json.names().constFirst());
    if (parser.isSet(store) && !shape->store)
        return refuse(store.names().constFirst());
    if (parser.isSet(dryRun) && !shape->dryRun)
        return refuse(dryRun.names().constFirst());
    if (parser.isSet(allowDowngrade) && !shape->firmwareFlags)
        return refuse(allowDowngrade.names().constFirst());
    if (parser.isSet(allowReinstall) && !shape->firmwareFlags)
        return refuse(allowReinstall.names().constFirst());
    if (parser.isSet(recover) && !shape->firmwareFlags)
        return refuse(recover.names().constFirst());

    const bool monitor = parsed.command == QLatin1String("monitor");
    // Options accepted by monitor alone. A new one must join this list, or other commands would
    // take it without a word. With several misplaced options the message names the first in this
    // list's order, not in the order typed.
    for (const QCommandLineOption *option : {&metricsListen, &metricsTextfile, &noMetricsListen,
                                             &metricsAllow, &logDir, &forget, &snmp, &snmpAgentx})
        if (parser.isSet(*option) && !monitor)
            return refuse(option->names().constFirst());
    if (parser.isSet(slots) && parsed.command != QLatin1String("check"))
        return refuse(slots.names().constFirst());
    // For other commands these fields keep their defaults, so metricsListen stays empty, meaning
    // no server.
    if (monitor) {
        if (parser.isSet(metricsListen) && parser.isSet(noMetricsListen))
            return fail(tr("--metrics-listen и --no-metrics-listen исключают друг друга"));
        // Three cases: switched off gives an empty address, a given address is taken as typed, and
        // with neither option the server's default address applies.
        parsed.metricsListen = parser.isSet(noMetricsListen) ? QString()
            : parser.isSet(metricsListen)
            ? parser.value(metricsListen)
            : QString::fromLatin1(MetricsHttpServer::defaultAddress());
        // Empty still means "no server" at this point and needs no check. Otherwise
        // listenAddress() replaces the text with the address to use, and an empty result then
        // means refusal, with the reason in `refusal`.
        if (!parsed.metricsListen.isEmpty()) {
            QString refusal;
            parsed.metricsListen = MetricsHttpServer::listenAddress(parsed.metricsListen, &refusal);
            if (parsed.metricsListen.isEmpty())
                return fail(refusal);
        }
        if (parser.isSet(metricsAllow)) {
            // An access list makes no sense without a server to apply it to.
            if (parsed.metricsListen.isEmpty())
                return fail(tr("--metrics-allow и --no-metrics-listen исключают друг друга"));
            QString refusal;
            parsed.metricsAllow
                = MetricsHttpServer::accessList(parser.value(metricsAllow), &refusal);
            // An empty list must not get through: in the invocation it stands for "everyone", so a
            // mistyped list would open the metrics to all instead of restricting them.
            if (parsed.metricsAllow.isEmpty())
                return fail(refusal);
        }
        // value() is empty for an option that was not given, which is what the fields use for
        // "none" or "default".
        parsed.metricsTextfile = parser.value(metricsTextfile);
        parsed.logDirectory = parser.value(logDir);
        // values() collects every occurrence, so --forget can be repeated.
        parsed.forgetSerials = parser.values(forget);
        // Naming a socket implies --snmp. With --snmp alone the socket stays empty and the default
        // applies.
        parsed.snmp = parser.isSet(snmp) || parser.isSet(snmpAgentx);
        parsed.snmpAgentx = parser.value(snmpAgentx);
    }
    if (parser.isSet(slots)) {
        // The default mask has all sixteen bits set; it has to be cleared before the named slots
        // are added, or the list would restrict nothing.
        parsed.slotMask = 0;
        parsed.slotsNamed = true;
        // Empty parts are kept, so "0,,3" fails on its empty item instead of being quietly
        // shortened; spaces around a number are allowed. "0,3,7" gives 1 + 8 + 128 = 137, that is
        // 0x89.
        for (const QString &item : parser.value(slots).split(QLatin1Char(','))) {
            bool number = false;
            const int slot = item.trimmed().toInt(&number);
            // The range must be checked before the shift below: slot 15 is the highest bit that a
            // 16-bit mask can hold.
            if (!number || slot < 0 || slot > 15)
                return fail(tr("Неверный номер слота в --slots: %1").arg(item));
            // Naming a slot twice sets the same bit again and changes nothing.
            parsed.slotMask |= quint16(1u << slot);
        }
    }

    parsed.extraPorts = parser.values(port);
    parsed.excludedPorts = parser.values(excludePort);
    parsed.systemPorts = !parser.isSet(noSystemPorts);
    // Repeated options and comma lists add up: "--simulate tarselx,tarsel --simulate tarsel" gives
    // three models, duplicates kept. Empty parts are dropped.
    for (const QString &value : parser.values(simulate))
        parsed.simulatedModels += value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Catches a value such as "," that leaves no model once the empty parts are gone.
    if (parser.isSet(simulate) && parsed.simulatedModels.isEmpty())
        return fail(tr("Не указаны модели для --simulate"));
    // These switches can be copied without a further test, since one that does not belong to the
    // command has been refused above.
    parsed.json = parser.isSet(json);
    parsed.store = parser.isSet(store);
    parsed.dryRun = parser.isSet(dryRun);
    parsed.allowDowngrade = parser.isSet(allowDowngrade);
    parsed.allowReinstall = parser.isSet(allowReinstall);
    parsed.recover = parser.isSet(recover);
    return Run;
}

// Returns Error so that a check can store its message and leave parse() in a single statement.
CommandLine::Outcome CommandLine::fail(const QString &text)
{
    error = text;
    return Error;
}

// helpText(command) takes this text apart, so its layout is binding, in translations too: sections
// separated by one empty line and kept in this order, entries indented by two spaces, descriptions
// and their further lines starting at column 23. An option is assigned to commands by the words
// that open its description, such as "set:" or "list, info, watch:".
QString CommandLine::helpText()
{
    return tr("Использование: tarselctl [параметры] КОМАНДА [аргументы]\n"
              "\n"
              "Работа с шасси Tarsel и Tarsel-X из командной строки.\n"
              "\n"
              "Команды:\n"
              "  list                 опросить все порты и вывести найденные устройства\n"
              "  info ПОРТ            идентификация устройства и таблица шестнадцати слотов\n"
              "  watch ПОРТ           опрашивать устройство и выводить изменения состояния\n"
              "                       модулей; при потере связи код завершения 4\n"
              "  set ПОРТ СЛОТ ИМЯ=ЗНАЧЕНИЕ... [--store]\n"
              "                       изменить настройки модуля: frequency (МГц), channel,\n"
              "                       diagnostic (on/off), threshold (1-9), video (DK/BG),\n"
              "                       sound (NICAM/A2), volume (1-15); Tarsel-X получает\n"
              "                       изменение сразу, --store сохраняет конфигурацию;\n"
              "                       Tarsel получает изменения только с --store\n"
              "  backup ПОРТ ФАЙЛ     резервная копия настроек (Tarsel-X: XML, Tarsel: CSV)\n"
              "  restore ПОРТ ФАЙЛ [--dry-run]\n"
              "                       восстановить настройки из копии, сохранить их в\n"
              "                       устройстве и вывести отчет; --dry-run: только отчет\n"
              "                       и изменения по слотам, ничего не передается\n"
              "  update-firmware ПОРТ ФАЙЛ [--allow-downgrade] [--allow-reinstall]\n"
              "                       обновить прошивку Tarsel-X из файла .bsk и вывести\n"
              "                       новую версию; начатое обновление не прерывается\n"
              "  update-firmware --recover ПОРТ ФАЙЛ\n"
              "                       завершить прерванную передачу прошивки: загрузчик\n"
              "                       устройства на ПОРТ ждет блоков\n"
              "  monitor              следить за всеми устройствами без ограничения их числа:\n"
              "                       журналы событий, метрики Prometheus; до SIGTERM\n"
              "  check ПОРТ [--slots СПИСОК]\n"
              "                       проверка в стиле Nagios: строка состояния с данными\n"
              "                       производительности, код 0/1/2/3; устройство, не\n"
              "                       ответившее на запрос идентификации за 2 с, не отвечает\n"
              "\n"
              "ПОРТ: имя или путь порта (COM3, /dev/ttyUSB0) или серийный номер устройства,\n"
              "как его выводит list (PSN000051170, 02107).\n"
              "\n"
              "Параметры:\n"
              "  --port ПУТЬ          опрашивать и этот порт, после портов системы\n"
              "                       (можно повторять)\n"
              "  --exclude-port ПУТЬ  никогда не открывать этот порт (можно повторять; а также\n"
              "                       порты из [ports] exclude= в settings.ini рабочей папки)\n"
              "  --no-system-ports    не опрашивать порты системы, только заданные\n"
              "  --simulate МОДЕЛИ    запустить имитацию устройств, например tarselx,tarsel\n"
              "  --json               list, info, watch: вывод строками JSON\n"
              "  --store              set: сохранить конфигурацию в устройстве\n"
              "  --dry-run            restore: ничего не передавать, показать изменения\n"
              "  --allow-downgrade    update-firmware: разрешить более старую версию\n"
              "  --allow-reinstall    update-firmware: разрешить ту же версию\n"
              "  --recover            update-firmware: завершить передачу прошивки, которой\n"
              "                       ждет загрузчик устройства\n"
              "  --metrics-listen АДР monitor: /metrics по HTTP на АДР (IPv4-адрес:порт; только\n"
              "                       порт: 127.0.0.1; по умолчанию 127.0.0.1:9738, только\n"
              "                       этот компьютер)\n"
              "  --metrics-allow СПИСОК\n"
              "                       monitor: отвечать на /metrics только этим IPv4-адресам и\n"
              "                       сетям через запятую, например 192.0.2.10,10.1.0.0/16;\n"
              "                       остальным соединение закрывается без ответа\n"
              "  --no-metrics-listen  monitor: без HTTP-сервера метрик\n"
              "  --metrics-textfile Ф monitor: метрики в файл Ф для textfile collector\n"
              "                       узла node_exporter\n"
              "  --log-dir ПАПКА      monitor: журналы событий в ПАПКА/logs\n"
              "  --forget СЕРИЙНЫЙ    monitor: забыть шасси, которое больше не подключено\n"
              "                       (можно повторять), и завершиться\n"
              "  --snmp               monitor: подключиться к агенту SNMP компьютера (snmpd) как\n"
              "                       субагент AgentX: таблицы TARSEL-MONITOR-MIB и\n"
              "                       уведомления о каждой аварии и ее окончании\n"
              "  --snmp-agentx СОКЕТ  monitor: --snmp через сокет AgentX СОКЕТ (по умолчанию\n"
              "                       /var/agentx/master)\n"
              "  --slots СПИСОК       check: только эти слоты, например 0,3,7\n"
              "  --language ЯЗЫК      язык текстов для людей: ru или en (как language= в\n"
              "                       settings.ini; без них язык системы); JSON, журналы\n"
              "                       и метрики одни и те же на любом языке\n"
              "  --settings ФАЙЛ      читать настройки (exclude=, remote=, language=) из ФАЙЛ,\n"
              "                       а не из settings.ini рабочей папки: check с настройками\n"
              "                       монитора\n"
              "  -h, --help           эта справка; КОМАНДА --help или help КОМАНДА:\n"
              "                       справка по команде\n"
              "  -v, --version        версия программы\n"
              "\n"
              "Коды завершения:\n"
              "  0  успешно\n"
              "  1  прочая ошибка (имитация не запустилась, вывод недоступен)\n"
              "  2  неверная командная строка\n"
              "  3  устройство не найдено (list: ни одного)\n"
              "  4  связь с устройством потеряна\n"
              "  5  устройство отказалось выполнить команду (update-firmware: прошивка\n"
              "     не обновлена, устройство отвечает)\n"
              "  6  файл не принят (не читается, не записывается, не того формата)\n"
              "  7  restore: отчет называет модули или параметры, которые не\n"
              "     восстановлены\n"
              "  8  monitor: папку состояния уже занимает другой монитор\n"
              "\n"
              "Коды завершения check (модуль проверки Nagios):\n"
              "  0  OK: модули в норме\n"
              "  1  WARNING: низкий уровень сигнала, модуль заменен\n"
              "  2  CRITICAL: слот неисправен, модуль не отвечает, авария ФАПЧ, в слоте\n"
              "     из --slots нет модуля, устройство не отвечает или его порт пропал\n"
              "  3  UNKNOWN: неверная командная строка; порт исключен, недоступен, занят\n"
              "     другой программой, консоль ядра или не является последовательным\n"
              "     портом; серийный номер не найден, а какой-то порт недоступен или занят\n"
              "  Решает худший слот.\n");
}

// Section numbers, counted from 0: 2 the commands, 3 the meaning of PORT, 4 the options, 5 the
// program's exit codes, 6 those of check. Inserting or moving a section in the whole help means
// changing the numbers used here.
QString CommandLine::helpText(const QString &command)
{
    if (!findCommand(command))
        return QString();
    // Sections of the whole help are separated by empty lines; a command's entry and an option's
    // line go on in lines indented under their description.
    const QStringList sections = helpText().split(QStringLiteral("\n\n"));
    // 23 is the width of the column before the descriptions; a line that starts with this many
    // spaces continues the entry above it.
    const QString continuation(23, QLatin1Char(' '));
    // Collects the entries of a section that `belongs` accepts. A generic parameter takes the
    // predicate because the two lambdas passed in have different types.
    const auto entries = [&](int section, const auto &belongs) {
        QStringList lines;
        bool inside = false;
        const QStringList sectionLines = sections.value(section).split(QLatin1Char('\n'));
        for (const QString &line : sectionLines) {
            // Only the first line of an entry is judged; continuation lines inherit the verdict
            // through `inside`. A section's heading lacks the two-space indent and so is left out.
            if (!line.startsWith(continuation))
                inside = line.startsWith(QLatin1String("  ")) && belongs(line);
            if (inside)
                lines << line;
        }
        return lines;
    };
    const QString name = QStringLiteral("  ") + command;
    // The space after the name keeps a command from matching a longer one that begins alike. An
    // entry may occur more than once: update-firmware has two, and both are collected.
    const QStringList usage = entries(2, [&](const QString &line) {
        return line == name || line.startsWith(name + QLatin1Char(' '));
    });
    // Looks for the command in the list that opens the description. In "list, info, watch:" the
    // first two match by their comma and "watch" by ", watch:"; in "set:" the name starts the
    // description.
    const QStringList options = entries(4, [&](const QString &line) {
        const QString description = line.mid(continuation.size());
        return description.startsWith(command + QLatin1Char(':'))
            || description.contains(command + QLatin1Char(','))
            || description.contains(QLatin1String(", ") + command + QLatin1Char(':'));
    });
    // The empty strings become blank lines when the parts are joined at the end.
    QStringList text {tr("Использование: tarselctl [параметры] КОМАНДА [аргументы]"), QString(),
                      tr("Команда:"), usage.join(QLatin1Char('\n')), QString()};
    // list takes no port, so the explanation of PORT is left out for it.
    if (command != QLatin1String("list"))
        text << sections.value(3) << QString();
    // backup, for one, has no option of its own; the heading would stand above nothing.
    if (!options.isEmpty())
        text << tr("Параметры команды:") << options.join(QLatin1Char('\n')) << QString();
    // A plugin's codes mean something else than the program's (2 is CRITICAL, not a wrong command
    // line): check prints only its own.
    text << tr("Общие параметры (--port, --simulate и другие): tarselctl --help") << QString()
         << sections.value(command == QLatin1String("check") ? 6 : 5);
    return text.join(QLatin1Char('\n'));
}
