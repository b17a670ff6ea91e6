<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>AlarmHistoryModel</name>
    <message>
        <source>шасси</source>
        <translation>chassis</translation>
    </message>
    <message>
        <source>продолжается</source>
        <translation>not yet (still active)</translation>
    </message>
    <message>
        <source>%1, сменилась: %2</source>
        <translation>%1, changed to: %2</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Слот</source>
        <translation>Slot</translation>
    </message>
    <message>
        <source>Тип модуля</source>
        <translation>Module type</translation>
    </message>
    <message>
        <source>Событие</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>Возврат к норме</source>
        <translation>Back to normal</translation>
    </message>
</context>
<context>
    <name>AlarmHistoryView</name>
    <message>
        <source>только активные</source>
        <translation>active only</translation>
    </message>
    <message>
        <source>Журнал аварий</source>
        <translation>Alarm history</translation>
    </message>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>за сутки</source>
        <translation>last day</translation>
    </message>
    <message>
        <source>за неделю</source>
        <translation>last week</translation>
    </message>
    <message>
        <source>за месяц</source>
        <translation>last month</translation>
    </message>
    <message>
        <source>за всё время</source>
        <translation>all time</translation>
    </message>
    <message>
        <source>Журнал читается…</source>
        <translation>Reading the log…</translation>
    </message>
    <message>
        <source>Аварий нет</source>
        <translation>No alarms</translation>
    </message>
</context>
<context>
    <name>BackupCommand</name>
    <message>
        <source>%1: файл %2 — резервная копия %3, а копии %4 хранятся в %5 (.%6)</source>
        <translation>%1: file %2 is a %3 backup, but backups of a %4 are kept in %5 (.%6)</translation>
    </message>
    <message>
        <source>%1: резервная копия %2 — файл %3 с расширением .%4</source>
        <translation>%1: a %2 backup is a %3 file with the extension .%4</translation>
    </message>
    <message>
        <source>Модуль %1: будет восстановлен</source>
        <translation>Module %1: will be restored</translation>
    </message>
    <message>
        <source>%1 — папка, а не файл резервной копии</source>
        <translation>%1 is a folder, not a backup file</translation>
    </message>
    <message>
        <source>Настройки устройства записаны в файл %1</source>
        <translation>The chassis settings were written to the file %1</translation>
    </message>
    <message>
        <source>Проверка без передачи: в устройство ничего не отправлено.</source>
        <translation>Dry run: nothing was sent to the chassis.</translation>
    </message>
</context>
<context>
    <name>BackupTarget</name>
    <message>
        <source>«%1» не является обычным файлом (это устройство, канал или папка). Резервная копия записывается только в новый или обычный файл.</source>
        <translation>&quot;%1&quot; is not a regular file (it is a device, a pipe or a folder). A backup is written only to a new or a regular file.</translation>
    </message>
</context>
<context>
    <name>BackupTexts</name>
    <message>
        <source>Не удалось открыть файл для записи настроек: %1</source>
        <translation>Could not open the file to write the settings: %1</translation>
    </message>
    <message>
        <source>Не удалось открыть файл для чтения настроек: %1</source>
        <translation>Could not open the file to read the settings: %1</translation>
    </message>
    <message>
        <source>Во время чтения файла настроек произошла ошибка: %1</source>
        <translation>An error occurred while reading the settings file: %1</translation>
    </message>
    <message>
        <source>Резервная копия настроек записана в файл:
%1</source>
        <translation>The settings backup was written to the file:
%1</translation>
    </message>
</context>
<context>
    <name>ChassisAnswerTexts</name>
    <message>
        <source>Ошибка сохранения параметров на устройство</source>
        <translation>Error storing the settings in the chassis</translation>
    </message>
    <message>
        <source>Во время передачи новых параметров, устройство сообщило, что они не соответсвуют допустимым.</source>
        <translation>While the new settings were sent, the chassis reported that they are out of the allowed range.</translation>
    </message>
    <message>
        <source>Во время передачи новых параметров, устройство сообщило, что запись настроек невозможна из-за повреждения памяти.</source>
        <translation>While the new settings were sent, the chassis reported that it cannot store settings because its memory is damaged.</translation>
    </message>
    <message>
        <source>Устройство дало неожиданный ответ (код %1). Сохранение настроек не подтверждено.</source>
        <translation>The chassis gave an unexpected answer (code %1). Storing the settings is not confirmed.</translation>
    </message>
    <message>
        <source>Устройство дало неожиданный ответ (код %1). Изменение настроек модуля не подтверждено.</source>
        <translation>The chassis gave an unexpected answer (code %1). The change of the module settings is not confirmed.</translation>
    </message>
    <message>
        <source>За дополнительной информацией обратитесь к руководству пользователя данной программы.</source>
        <translation>For more information, see this program&apos;s user guide.</translation>
    </message>
</context>
<context>
    <name>ChassisTitle</name>
    <message>
        <source>«%1» (%2)</source>
        <translation>&quot;%1&quot; (%2)</translation>
    </message>
</context>
<context>
    <name>CheckCommand</name>
    <message>
        <source>слот %1: модуль отсутствует</source>
        <translation>slot %1: no module</translation>
    </message>
    <message>
        <source>слот %1 (%2): %3</source>
        <translation>slot %1 (%2): %3</translation>
    </message>
    <message>
        <source>%1: модулей в норме: %2</source>
        <translation>%1: modules normal: %2</translation>
    </message>
    <message>
        <source>устройство с серийным номером %1 не найдено, а не все порты удалось проверить: %2</source>
        <translation>no chassis with the serial number %1 was found, and not every port could be checked: %2</translation>
    </message>
    <message>
        <source>устройство с серийным номером %1 не отвечает ни на одном порту</source>
        <translation>the chassis with the serial number %1 answers on no port</translation>
    </message>
    <message>
        <source>устройство на порту %1 не отвечает</source>
        <translation>the chassis on port %1 does not answer</translation>
    </message>
    <message>
        <source>связь с устройством на порту %1 потеряна</source>
        <translation>the connection to the chassis on port %1 was lost</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Справка: tarsel-control --help</source>
        <translation>Help: tarsel-control --help</translation>
    </message>
    <message>
        <source>Неверное число аргументов команды help</source>
        <translation>Wrong number of arguments for the command help</translation>
    </message>
    <message>
        <source>Неизвестная команда: %1</source>
        <translation>Unknown command: %1</translation>
    </message>
    <message>
        <source>Не указана команда</source>
        <translation>No command given</translation>
    </message>
    <message>
        <source>Неверное число аргументов команды %1</source>
        <translation>Wrong number of arguments for the command %1</translation>
    </message>
    <message>
        <source>Параметр --%1 не относится к команде %2</source>
        <translation>The option --%1 does not apply to the command %2</translation>
    </message>
    <message>
        <source>--metrics-listen и --no-metrics-listen исключают друг друга</source>
        <translation>--metrics-listen and --no-metrics-listen exclude each other</translation>
    </message>
    <message>
        <source>Неверный номер слота в --slots: %1</source>
        <translation>Wrong slot number in --slots: %1</translation>
    </message>
    <message>
        <source>Не указаны модели для --simulate</source>
        <translation>No models given for --simulate</translation>
    </message>
    <message>
        <source>Использование: tarselctl [параметры] КОМАНДА [аргументы]</source>
        <translation>Usage: tarselctl [options] COMMAND [arguments]</translation>
    </message>
    <message>
        <source>Команда:</source>
        <translation>Command:</translation>
    </message>
    <message>
        <source>Параметры команды:</source>
        <translation>The command&apos;s options:</translation>
    </message>
    <message>
        <source>Общие параметры (--port, --simulate и другие): tarselctl --help</source>
        <translation>Common options (--port, --simulate and others): tarselctl --help</translation>
    </message>
    <message>
        <source>Лишний аргумент «%1».</source>
        <translation>Unexpected argument &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Неизвестный язык «%1»: ru или en</source>
        <translation>Unknown language &quot;%1&quot;: ru or en</translation>
    </message>
    <message>
        <source>Использование: tarsel-control [параметры]

Управление шасси демодуляторов Tarsel и Tarsel-X на последовательных портах
компьютера. Без параметров ищет шасси на всех портах системы, кроме портов
из [ports] exclude= в settings.ini рабочей папки.

Параметры:
  --port ПУТЬ          опрашивать и этот порт, после портов системы
                       (можно повторять)
  --exclude-port ПУТЬ  никогда не открывать этот порт, по имени или любому пути
                       того же устройства (можно повторять; добавляется к
                       списку settings.ini)
  --no-system-ports    не опрашивать порты системы, только заданные --port и
                       имитацию
  --simulate МОДЕЛИ    запустить имитацию устройств, например tarselx,tarsel
                       (Linux и macOS)
  --no-notifications   не показывать уведомления об авариях на рабочем столе
                       (как [notifications] enabled=false в settings.ini)
  --language ЯЗЫК      язык окна: ru или en (как language= в settings.ini;
                       без них язык системы)
  -h, --help           эта справка
  -v, --version        версия программы

Коды завершения:
  0  окно закрыто (или --help, --version)
  1  имитация не запустилась
  2  неверная командная строка
</source>
        <translation>Usage: tarsel-control [options]

Control of Tarsel and Tarsel-X demodulator chassis on the computer&apos;s serial
ports. Without options it searches every port of the system for chassis, except
the ports of [ports] exclude= in settings.ini of the working folder.

Options:
  --port PATH          also search this port, after the system&apos;s ports
                       (repeatable)
  --exclude-port PATH  never open this port, by its name or any path of the
                       same device (repeatable; adds to the list of
                       settings.ini)
  --no-system-ports    search none of the system&apos;s ports, only those of --port
                       and the simulation
  --simulate MODELS    start simulated chassis, e.g. tarselx,tarsel
                       (Linux and macOS)
  --no-notifications   raise no desktop notifications of alarms
                       (as [notifications] enabled=false in settings.ini)
  --language LANG      the window&apos;s language: ru or en (as language= in
                       settings.ini; without them the system&apos;s language)
  -h, --help           this help
  -v, --version        the program&apos;s version

Exit codes:
  0  the window was closed (or --help, --version)
  1  the simulation did not start
  2  wrong command line
</translation>
    </message>
    <message>
        <source>--metrics-allow и --no-metrics-listen исключают друг друга</source>
        <translation>--metrics-allow and --no-metrics-listen exclude each other</translation>
    </message>
    <message>
        <source>Использование: tarselctl [параметры] КОМАНДА [аргументы]

Работа с шасси Tarsel и Tarsel-X из командной строки.

Команды:
  list                 опросить все порты и вывести найденные устройства
  info ПОРТ            идентификация устройства и таблица шестнадцати слотов
  watch ПОРТ           опрашивать устройство и выводить изменения состояния
                       модулей; при потере связи код завершения 4
  set ПОРТ СЛОТ ИМЯ=ЗНАЧЕНИЕ... [--store]
                       изменить настройки модуля: frequency (МГц), channel,
                       diagnostic (on/off), threshold (1-9), video (DK/BG),
                       sound (NICAM/A2), volume (1-15); Tarsel-X получает
                       изменение сразу, --store сохраняет конфигурацию;
                       Tarsel получает изменения только с --store
  backup ПОРТ ФАЙЛ     резервная копия настроек (Tarsel-X: XML, Tarsel: CSV)
  restore ПОРТ ФАЙЛ [--dry-run]
                       восстановить настройки из копии, сохранить их в
                       устройстве и вывести отчет; --dry-run: только отчет
                       и изменения по слотам, ничего не передается
  update-firmware ПОРТ ФАЙЛ [--allow-downgrade] [--allow-reinstall]
                       обновить прошивку Tarsel-X из файла .bsk и вывести
                       новую версию; начатое обновление не прерывается
  update-firmware --recover ПОРТ ФАЙЛ
                       завершить прерванную передачу прошивки: загрузчик
                       устройства на ПОРТ ждет блоков
  monitor              следить за всеми устройствами без ограничения их числа:
                       журналы событий, метрики Prometheus; до SIGTERM
  check ПОРТ [--slots СПИСОК]
                       проверка в стиле Nagios: строка состояния с данными
                       производительности, код 0/1/2/3; устройство, не
                       ответившее на запрос идентификации за 2 с, не отвечает

ПОРТ: имя или путь порта (COM3, /dev/ttyUSB0) или серийный номер устройства,
как его выводит list (PSN000051170, 02107).

Параметры:
  --port ПУТЬ          опрашивать и этот порт, после портов системы
                       (можно повторять)
  --exclude-port ПУТЬ  никогда не открывать этот порт (можно повторять; а также
                       порты из [ports] exclude= в settings.ini рабочей папки)
  --no-system-ports    не опрашивать порты системы, только заданные
  --simulate МОДЕЛИ    запустить имитацию устройств, например tarselx,tarsel
  --json               list, info, watch: вывод строками JSON
  --store              set: сохранить конфигурацию в устройстве
  --dry-run            restore: ничего не передавать, показать изменения
  --allow-downgrade    update-firmware: разрешить более старую версию
  --allow-reinstall    update-firmware: разрешить ту же версию
  --recover            update-firmware: завершить передачу прошивки, которой
                       ждет загрузчик устройства
  --metrics-listen АДР monitor: /metrics по HTTP на АДР (IPv4-адрес:порт; только
                       порт: 127.0.0.1; по умолчанию 127.0.0.1:9738, только
                       этот компьютер)
  --metrics-allow СПИСОК
                       monitor: отвечать на /metrics только этим IPv4-адресам и
                       сетям через запятую, например 192.0.2.10,10.1.0.0/16;
                       остальным соединение закрывается без ответа
  --no-metrics-listen  monitor: без HTTP-сервера метрик
  --metrics-textfile Ф monitor: метрики в файл Ф для textfile collector
                       узла node_exporter
  --log-dir ПАПКА      monitor: журналы событий в ПАПКА/logs
  --forget СЕРИЙНЫЙ    monitor: забыть шасси, которое больше не подключено
                       (можно повторять), и завершиться
  --snmp               monitor: подключиться к агенту SNMP компьютера (snmpd) как
                       субагент AgentX: таблицы TARSEL-MONITOR-MIB и
                       уведомления о каждой аварии и ее окончании
  --snmp-agentx СОКЕТ  monitor: --snmp через сокет AgentX СОКЕТ (по умолчанию
                       /var/agentx/master)
  --slots СПИСОК       check: только эти слоты, например 0,3,7
  --language ЯЗЫК      язык текстов для людей: ru или en (как language= в
                       settings.ini; без них язык системы); JSON, журналы
                       и метрики одни и те же на любом языке
  --settings ФАЙЛ      читать настройки (exclude=, remote=, language=) из ФАЙЛ,
                       а не из settings.ini рабочей папки: check с настройками
                       монитора
  -h, --help           эта справка; КОМАНДА --help или help КОМАНДА:
                       справка по команде
  -v, --version        версия программы

Коды завершения:
  0  успешно
  1  прочая ошибка (имитация не запустилась, вывод недоступен)
  2  неверная командная строка
  3  устройство не найдено (list: ни одного)
  4  связь с устройством потеряна
  5  устройство отказалось выполнить команду (update-firmware: прошивка
     не обновлена, устройство отвечает)
  6  файл не принят (не читается, не записывается, не того формата)
  7  restore: отчет называет модули или параметры, которые не
     восстановлены
  8  monitor: папку состояния уже занимает другой монитор

Коды завершения check (модуль проверки Nagios):
  0  OK: модули в норме
  1  WARNING: низкий уровень сигнала, модуль заменен
  2  CRITICAL: слот неисправен, модуль не отвечает, авария ФАПЧ, в слоте
     из --slots нет модуля, устройство не отвечает или его порт пропал
  3  UNKNOWN: неверная командная строка; порт исключен, недоступен, занят
     другой программой, консоль ядра или не является последовательным
     портом; серийный номер не найден, а какой-то порт недоступен или занят
  Решает худший слот.
</source>
        <translation>Usage: tarselctl [options] COMMAND [arguments]

Work with Tarsel and Tarsel-X chassis from the command line.

Commands:
  list                 search every port and print the chassis found
  info PORT            the chassis&apos; identity and a table of its sixteen slots
  watch PORT           poll the chassis and print the changes of its modules&apos;
                       states; exit code 4 when the connection is lost
  set PORT SLOT NAME=VALUE... [--store]
                       change a module&apos;s settings: frequency (MHz), channel,
                       diagnostic (on/off), threshold (1-9), video (DK/BG),
                       sound (NICAM/A2), volume (1-15); a Tarsel-X takes the
                       change at once, --store stores the configuration;
                       a Tarsel takes changes only with --store
  backup PORT FILE     back up the settings (Tarsel-X: XML, Tarsel: CSV)
  restore PORT FILE [--dry-run]
                       restore the settings from a backup, store them in the
                       chassis and print the report; --dry-run: only the
                       report and the changes by slot, nothing is sent
  update-firmware PORT FILE [--allow-downgrade] [--allow-reinstall]
                       update a Tarsel-X&apos;s firmware from a .bsk file and print
                       the new version; an update once begun is not stopped
  update-firmware --recover PORT FILE
                       finish a firmware transfer that was cut off: the boot
                       loader of the chassis on PORT waits for blocks
  monitor              watch every chassis, without a limit on their number:
                       event logs, Prometheus metrics; until SIGTERM
  check PORT [--slots LIST]
                       a Nagios-style check: a status line with performance
                       data, code 0/1/2/3; a chassis that does not answer the
                       identification request within 2 s is not responding

PORT: the name or path of a port (COM3, /dev/ttyUSB0) or a chassis&apos; serial
number as list prints it (PSN000051170, 02107).

Options:
  --port PATH          also search this port, after the system&apos;s ports
                       (repeatable)
  --exclude-port PATH  never open this port (repeatable; also the ports of
                       [ports] exclude= in settings.ini of the working folder)
  --no-system-ports    search none of the system&apos;s ports, only those given
  --simulate MODELS    start simulated chassis, e.g. tarselx,tarsel
  --json               list, info, watch: print lines of JSON
  --store              set: store the configuration in the chassis
  --dry-run            restore: send nothing, show the changes
  --allow-downgrade    update-firmware: allow an older version
  --allow-reinstall    update-firmware: allow the same version
  --recover            update-firmware: finish the firmware transfer the
                       chassis&apos; boot loader waits for
  --metrics-listen ADR monitor: /metrics over HTTP on ADR (IPv4-address:port;
                       port only: 127.0.0.1; by default 127.0.0.1:9738, this
                       computer only)
  --metrics-allow LIST
                       monitor: answer /metrics only to these IPv4 addresses and
                       networks, separated by commas, e.g. 192.0.2.10,10.1.0.0/16;
                       the others&apos; connections are closed unanswered
  --no-metrics-listen  monitor: no HTTP server for the metrics
  --metrics-textfile F monitor: the metrics in the file F for node_exporter&apos;s
                       textfile collector
  --log-dir DIR        monitor: the event logs in DIR/logs
  --forget SERIAL      monitor: forget a chassis that is no longer connected
                       (repeatable), and exit
  --snmp               monitor: join the computer&apos;s SNMP agent (snmpd) as an
                       AgentX subagent: the TARSEL-MONITOR-MIB tables and a
                       notification on every alarm and its end
  --snmp-agentx SOCKET monitor: --snmp through the AgentX socket SOCKET
                       (by default /var/agentx/master)
  --slots LIST         check: only these slots, e.g. 0,3,7
  --language LANG      the language of texts for people: ru or en (as
                       language= in settings.ini; without them the system&apos;s
                       language); JSON, logs and metrics are the same in
                       every language
  --settings FILE      read the settings (exclude=, remote=, language=) from
                       FILE instead of settings.ini of the working folder: check
                       with the monitor&apos;s settings
  -h, --help           this help; COMMAND --help or help COMMAND: the help of
                       a command
  -v, --version        the program&apos;s version

Exit codes:
  0  success
  1  another failure (the simulation did not start, no output possible)
  2  wrong command line
  3  chassis not found (list: none)
  4  the connection to the chassis was lost
  5  the chassis refused the command (update-firmware: the firmware was
     not updated, the chassis answers)
  6  file refused (cannot be read or written, wrong format)
  7  restore: the report names modules or settings that were not
     restored
  8  monitor: another monitor already holds the state folder

Exit codes of check (a Nagios plugin):
  0  OK: the modules are normal
  1  WARNING: low signal level, module replaced
  2  CRITICAL: a failed slot, a module not responding, a PLL failure, no
     module in a slot of --slots, the chassis does not answer or its port
     is gone
  3  UNKNOWN: wrong command line; the port is excluded, unavailable, busy,
     held by another program, the kernel&apos;s console or not a serial
     port; the serial number was not found while some port was unavailable
     or busy
  The worst slot decides.
</translation>
    </message>
</context>
<context>
    <name>ConfigViewModel</name>
    <message>
        <source>Пусто</source>
        <translation>Empty</translation>
    </message>
    <message>
        <source>Вкл</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Выкл</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Тип</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Частота, МГц</source>
        <translation>Frequency, MHz</translation>
    </message>
    <message>
        <source>Канал</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Диагностика</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Оценка уровня
сигнала</source>
        <translation>Signal level
rating</translation>
    </message>
    <message>
        <source>Уровень сигнала,
дБмкВ</source>
        <translation>Level,
dBµV</translation>
    </message>
</context>
<context>
    <name>CsvSerializer</name>
    <message>
        <source>нарушена разметка файла (строка %1)</source>
        <translation>the file layout is broken (line %1)</translation>
    </message>
    <message>
        <source>неверное значение частоты (1-ый столбец, %1 строка)</source>
        <translation>wrong frequency value (column 1, line %1)</translation>
    </message>
    <message>
        <source>неверное значение диагностики (2-ой столбец, %1 строка)</source>
        <translation>wrong diagnostics value (column 2, line %1)</translation>
    </message>
    <message>
        <source>не найдено значение контрольного канала (строка %1)</source>
        <translation>no control channel value found (line %1)</translation>
    </message>
    <message>
        <source>неверное значение контрольного канала (строка %1)</source>
        <translation>wrong control channel value (line %1)</translation>
    </message>
    <message>
        <source>Отчет о восстановлении настроек:</source>
        <translation>Settings restore report:</translation>
    </message>
    <message>
        <source>Модуль %1: неверное значение частоты</source>
        <translation>Module %1: wrong frequency value</translation>
    </message>
    <message>
        <source>Модуль %1: восстановлен не полностью</source>
        <translation>Module %1: partly restored</translation>
    </message>
    <message>
        <source>Модуль %1: восстановление завершено</source>
        <translation>Module %1: restored</translation>
    </message>
    <message>
        <source>файл неполон: в нем %1 из %2 строк</source>
        <translation>the file is incomplete: it has %1 of %2 lines</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Авария: %1</source>
        <translation>Alarm: %1</translation>
    </message>
    <message>
        <source>Слот %1 (%2): %3</source>
        <translation>Slot %1 (%2): %3</translation>
    </message>
    <message>
        <source>Норма: %1</source>
        <translation>Normal: %1</translation>
    </message>
    <message>
        <source>Слот %1 (%2): вернулся к норме</source>
        <translation>Slot %1 (%2): back to normal</translation>
    </message>
    <message>
        <source>Нет связи: %1</source>
        <translation>No connection: %1</translation>
    </message>
    <message>
        <source>Устройство перестало отвечать</source>
        <translation>The chassis stopped answering</translation>
    </message>
    <message>
        <source>нет сеанса D-Bus</source>
        <translation>no D-Bus session</translation>
    </message>
    <message>
        <source>нет области уведомлений</source>
        <translation>no notification area</translation>
    </message>
    <message>
        <source>Уведомления рабочего стола недоступны (%1); программа работает без них</source>
        <translation>Desktop notifications are unavailable (%1); the program works without them</translation>
    </message>
    <message>
        <source>Связь восстановлена: %1</source>
        <translation>Connection restored: %1</translation>
    </message>
    <message>
        <source>Устройство снова отвечает</source>
        <translation>The device answers again</translation>
    </message>
</context>
<context>
    <name>Device</name>
    <message>
        <source>Tarsel</source>
        <translation>Tarsel</translation>
    </message>
    <message>
        <source>Tarsel-X</source>
        <translation>Tarsel-X</translation>
    </message>
</context>
<context>
    <name>EmptyModule</name>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
</context>
<context>
    <name>EventLog</name>
    <message>
        <source>Со времени последнего подключения произошли следующие ошибки:</source>
        <translation>Since the last connection these errors occurred:</translation>
    </message>
    <message>
        <source>Модуль в слоте %1 (%2): не отвечал</source>
        <translation>Module in slot %1 (%2): did not answer</translation>
    </message>
    <message>
        <source>Модуль в слоте %1 (%2): наблюдался низкий уровень сигнала</source>
        <translation>Module in slot %1 (%2): the signal level was low</translation>
    </message>
    <message>
        <source>Модуль в слоте %1 (%2): была обнаружена авария ФАПЧ</source>
        <translation>Module in slot %1 (%2): a PLL failure was detected</translation>
    </message>
    <message>
        <source>Со времени последнего подключения ошибок не обнаружено</source>
        <translation>No errors since the last connection</translation>
    </message>
    <message>
        <source>Во время создания файла журнала устройства произошла ошибка: %1.</source>
        <translation>An error occurred while creating the chassis&apos; log file: %1.</translation>
    </message>
    <message>
        <source>Журнал устройства</source>
        <translation>Chassis log</translation>
    </message>
    <message>
        <source>Журналы устройств записываются в папку %1</source>
        <translation>The chassis logs are written to the folder %1</translation>
    </message>
    <message>
        <source>Ошибка создания файла журнала</source>
        <translation>Error creating the log file</translation>
    </message>
    <message>
        <source>не удалось создать директорию &quot;logs&quot;</source>
        <translation>could not create the folder &quot;logs&quot;</translation>
    </message>
    <message>
        <source>не удалось открыть директорию &quot;logs&quot;</source>
        <translation>could not open the folder &quot;logs&quot;</translation>
    </message>
    <message>
        <source>Папка журналов: %1</source>
        <translation>Log folder: %1</translation>
    </message>
    <message>
        <source>Не удалось создать папку журналов %1</source>
        <translation>Could not create the log folder %1</translation>
    </message>
    <message>
        <source>Папка журналов %1 недоступна для записи: %2</source>
        <translation>The log folder %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>Связь с устройством потеряна</source>
        <translation>Connection to the chassis lost</translation>
    </message>
</context>
<context>
    <name>FirmwareFile</name>
    <message>
        <source>Файл не является файлом прошивки</source>
        <translation>The file is not a firmware file</translation>
    </message>
    <message>
        <source>Файл не существует</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>Невозможно открыть файл: %1</source>
        <translation>Cannot open the file: %1</translation>
    </message>
</context>
<context>
    <name>FirmwareOutcome</name>
    <message>
        <source>Прошивка не обновлена: устройство работает с версией %1, а в файле версия %2.</source>
        <translation>The firmware was not updated: the chassis runs version %1, the file holds version %2.</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateTexts</name>
    <message>
        <source>Перезагрузка</source>
        <translation>Restarting</translation>
    </message>
    <message>
        <source>Передача прошивки на устройство</source>
        <translation>Sending the firmware to the chassis</translation>
    </message>
    <message>
        <source>Ожидание запуска прошивки</source>
        <translation>Waiting for the firmware to start</translation>
    </message>
    <message>
        <source>За дополнительной информацией обратитесь к руководству пользователя данной программы.</source>
        <translation>For more information, see this program&apos;s user guide.</translation>
    </message>
    <message>
        <source>попытки перезагрузить устройство</source>
        <translation>the attempt to restart the chassis</translation>
    </message>
    <message>
        <source>передачи прошивки на устройство</source>
        <translation>sending the firmware to the chassis</translation>
    </message>
    <message>
        <source>ожидания запуска прошивки</source>
        <translation>waiting for the firmware to start</translation>
    </message>
    <message>
        <source>Перезагрузите устройство вручную и проверьте его работоспособность.</source>
        <translation>Restart the chassis by hand and check that it works.</translation>
    </message>
    <message>
        <source>Произошла ошибка во время %1.

%2</source>
        <translation>An error occurred during %1.

%2</translation>
    </message>
    <message>
        <source>Программное обеспечение устройства успешно обновлено.</source>
        <translation>The chassis&apos; firmware was updated.</translation>
    </message>
    <message>
        <source>Произошла ошибка при открытии файла прошивки: %1</source>
        <translation>An error occurred while opening the firmware file: %1</translation>
    </message>
    <message>
        <source>Прошивка в данном файле не предназначена для этого устройства.</source>
        <translation>The firmware in this file is not meant for this chassis.</translation>
    </message>
    <message>
        <source>Прошивку нельзя обновить через %1: сервер порта в режиме TCP передаёт байты как есть и не может переключить скорость на 38400 бод для загрузчика. Подключитесь к тому же порту сервера через RFC 2217 (rfc2217://УЗЕЛ:ПОРТ).</source>
        <translation>The firmware cannot be updated through %1: a port server in TCP mode passes bytes as they are and cannot switch the line to the boot loader&apos;s 38400 baud. Connect to the same port of the server through RFC 2217 (rfc2217://HOST:PORT).</translation>
    </message>
</context>
<context>
    <name>HostLookup</name>
    <message>
        <source>сервер имён не ответил за %1 мс</source>
        <translation>the name server did not answer within %1 ms</translation>
    </message>
</context>
<context>
    <name>InfoCommand</name>
    <message>
        <source>Порт: %1</source>
        <translation>Port: %1</translation>
    </message>
    <message>
        <source>Модель устройства: %1</source>
        <translation>Chassis model: %1</translation>
    </message>
    <message>
        <source>Имя устройства: %1</source>
        <translation>Chassis name: %1</translation>
    </message>
    <message>
        <source>Серийный номер: %1</source>
        <translation>Serial number: %1</translation>
    </message>
    <message>
        <source>Версия ПО: %1</source>
        <translation>Firmware version: %1</translation>
    </message>
    <message>
        <source>Управляющий модуль: %1</source>
        <translation>Control module: %1</translation>
    </message>
    <message>
        <source>Слот</source>
        <translation>Slot</translation>
    </message>
</context>
<context>
    <name>ListCommand</name>
    <message>
        <source>Устройства не найдены</source>
        <translation>No chassis found</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Модель</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Версия ПО</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>Имя устройства</source>
        <translation>Chassis name</translation>
    </message>
</context>
<context>
    <name>LostChassisPage</name>
    <message>
        <source>Нет связи с устройством %1 с %2</source>
        <translation>No connection with the device %1 since %2</translation>
    </message>
    <message>
        <source>Последнее известное состояние: норма</source>
        <translation>Last known state: normal</translation>
    </message>
    <message>
        <source>Последнее известное состояние: авария
%1</source>
        <translation>Last known state: alarm
%1</translation>
    </message>
    <message>
        <source>Программа продолжает искать устройство: когда оно ответит, вкладка вернется к нему.</source>
        <translation>The program keeps looking for the device: when it answers, this tab returns to it.</translation>
    </message>
    <message>
        <source>Закрыть вкладку</source>
        <translation>Close the tab</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Демодуляторы Tarsel и Tarsel-X</source>
        <translation>Tarsel and Tarsel-X demodulators</translation>
    </message>
    <message>
        <source>Ведется поиск подключенных устройств</source>
        <translation>Searching for connected chassis</translation>
    </message>
    <message>
        <source>Демодулятор %1</source>
        <translation>Demodulator %1</translation>
    </message>
    <message>
        <source>(симуляция)</source>
        <translation>(simulation)</translation>
    </message>
    <message>
        <source>Несохраненные изменения</source>
        <translation>Unsaved changes</translation>
    </message>
    <message>
        <source>Изменения конфигурации не сохранены в памяти устройств:

%1

Сохранить их перед закрытием программы?</source>
        <translation>Configuration changes are not stored in the chassis&apos; memory:

%1

Store them before the program closes?</translation>
    </message>
    <message>
        <source>Сохранить все</source>
        <translation>Store all</translation>
    </message>
    <message>
        <source>Закрыть без сохранения</source>
        <translation>Close without storing</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Не сохранено: %1</source>
        <translation>Not stored: %1</translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Идет обновление прошивки устройства %1. Программу можно закрыть после его окончания.</source>
        <translation>The firmware of the chassis %1 is being updated. The program can be closed once the update has ended.</translation>
    </message>
    <message>
        <source>Слот %1 (%2): %3</source>
        <translation>Slot %1 (%2): %3</translation>
    </message>
    <message>
        <source>Найдено устройство %1, но все четыре вкладки заняты, а устройства без связи на них в аварии. Закройте вкладку одного из них, чтобы показать новое устройство.</source>
        <translation>Device %1 was found, but all four tabs are taken, and the devices on them without connection have alarms. Close the tab of one of them to show the new device.</translation>
    </message>
    <message>
        <source>Найдены устройства %1, но все четыре вкладки заняты, а устройства без связи на них в аварии. Закройте вкладку одного из них, чтобы показать новые устройства.</source>
        <translation>Devices %1 were found, but all four tabs are taken, and the devices on them without connection have alarms. Close the tab of one of them to show the new devices.</translation>
    </message>
    <message>
        <source>(через монитор)</source>
        <translation>(through the monitor)</translation>
    </message>
</context>
<context>
    <name>MetricsHttpServer</name>
    <message>
        <source>Не удалось открыть %1 для метрик: %2</source>
        <translation>Could not open %1 for the metrics: %2</translation>
    </message>
    <message>
        <source>Эта сборка не содержит HTTP-сервера метрик; используйте --metrics-textfile</source>
        <translation>This build has no HTTP server for the metrics; use --metrics-textfile</translation>
    </message>
    <message>
        <source>Неверный адрес для метрик «%1»: нужен IPv4-АДРЕС:ПОРТ (127.0.0.1:9738, 0.0.0.0:9738), [IPv6-АДРЕС]:ПОРТ или только ПОРТ (тогда 127.0.0.1)</source>
        <translation>Wrong address for the metrics &quot;%1&quot;: IPv4-ADDRESS:PORT (127.0.0.1:9738, 0.0.0.0:9738), [IPv6-ADDRESS]:PORT or only PORT (then 127.0.0.1) is needed</translation>
    </message>
    <message>
        <source>Адрес IPv6 %1 недоступен: HTTP-сервер метрик этой сборки (civetweb) собран без IPv6; укажите адрес IPv4, например 127.0.0.1:9738 или 0.0.0.0:9738</source>
        <translation>The IPv6 address %1 is unavailable: this build&apos;s HTTP server for the metrics (civetweb) was built without IPv6; give an IPv4 address such as 127.0.0.1:9738 or 0.0.0.0:9738</translation>
    </message>
    <message>
        <source>Неверный список адресов для метрик «%1»: нужны IPv4-адреса или сети через запятую, например 192.0.2.10,10.1.0.0/16</source>
        <translation>Wrong address list for the metrics &quot;%1&quot;: IPv4 addresses or networks separated by commas are needed, for example 192.0.2.10,10.1.0.0/16</translation>
    </message>
</context>
<context>
    <name>MiniView</name>
    <message>
        <source>Уровни:</source>
        <translation>Levels:</translation>
    </message>
    <message>
        <source>dBµV:</source>
        <translation>dBµV:</translation>
    </message>
    <message>
        <source>Контроль:</source>
        <translation>Control:</translation>
    </message>
    <message>
        <source>Номер:</source>
        <translation>Number:</translation>
    </message>
    <message>
        <source>Слот %1</source>
        <translation>Slot %1</translation>
    </message>
    <message>
        <source>(симуляция)</source>
        <translation>(simulation)</translation>
    </message>
    <message>
        <source>Авария</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Норма</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Слот %1: %2</source>
        <translation>Slot %1: %2</translation>
    </message>
    <message>
        <source>Нет связи с %1</source>
        <translation>No connection since %1</translation>
    </message>
    <message>
        <source>Нет связи с устройством с %1</source>
        <translation>No connection with the device since %1</translation>
    </message>
    <message>
        <source>Авария: %1</source>
        <translation>Alarm: %1</translation>
    </message>
    <message>
        <source>Авария: %1…</source>
        <translation>Alarm: %1…</translation>
    </message>
</context>
<context>
    <name>ModuleStatus</name>
    <message>
        <source>Норма</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Слот неисправен</source>
        <translation>Slot failure</translation>
    </message>
    <message>
        <source>Не отвечает</source>
        <translation>No response</translation>
    </message>
    <message>
        <source>Авария ФАПЧ</source>
        <translation>PLL failure</translation>
    </message>
    <message>
        <source>Заменен</source>
        <translation>Replaced</translation>
    </message>
    <message>
        <source>Низкий уровень сигнала</source>
        <translation>Low signal level</translation>
    </message>
    <message>
        <source>Неизвестная ошибка</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Нет сигнала (0)</source>
        <translation>No signal (0)</translation>
    </message>
    <message>
        <source>Слабый уровень (1)</source>
        <translation>Weak level (1)</translation>
    </message>
    <message>
        <source>Нормальный уровень (2)</source>
        <translation>Normal level (2)</translation>
    </message>
    <message>
        <source>Нормальный уровень (3)</source>
        <translation>Normal level (3)</translation>
    </message>
    <message>
        <source>Нормальный уровень (4)</source>
        <translation>Normal level (4)</translation>
    </message>
    <message>
        <source>Высокий уровень (5)</source>
        <translation>High level (5)</translation>
    </message>
    <message>
        <source>Слишком высокий уровень (6)</source>
        <translation>Too high level (6)</translation>
    </message>
    <message>
        <source>Перегруз (7)</source>
        <translation>Overload (7)</translation>
    </message>
    <message>
        <source>Перегруз (8)</source>
        <translation>Overload (8)</translation>
    </message>
    <message>
        <source>Перегруз (9)</source>
        <translation>Overload (9)</translation>
    </message>
</context>
<context>
    <name>ModuleView</name>
    <message>
        <source>Частота введена неверно</source>
        <translation>The frequency is entered wrongly</translation>
    </message>
    <message>
        <source>Модуль %1, %2</source>
        <translation>Module %1, %2</translation>
    </message>
    <message>
        <source>Включена</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Выключена</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>%1 / %2 дБмкВ</source>
        <translation>%1 / %2 dBµV</translation>
    </message>
    <message>
        <source>%1 дБмкВ</source>
        <translation>%1 dBµV</translation>
    </message>
</context>
<context>
    <name>MonitorCommand</name>
    <message>
        <source>Не удалось создать папку %1</source>
        <translation>Could not create the folder %1</translation>
    </message>
    <message>
        <source>Папку состояния %1 уже занимает другой монитор (процесс %2): два монитора с одной папкой забывали бы шасси друг друга. Остановите его или дайте этому монитору другую папку (--log-dir)</source>
        <translation>The state folder %1 is already taken by another monitor (process %2): two monitors with one folder would forget each other&apos;s chassis. Stop it or give this monitor another folder (--log-dir)</translation>
    </message>
    <message>
        <source>Метрики: http://%1/metrics</source>
        <translation>Metrics: http://%1/metrics</translation>
    </message>
    <message>
        <source>Не удалось записать файл метрик %1: %2</source>
        <translation>Could not write the metrics file %1: %2</translation>
    </message>
    <message>
        <source>Мониторинг запущен</source>
        <translation>Monitoring started</translation>
    </message>
    <message>
        <source>Не удалось прочитать список известных шасси %1: %2</source>
        <translation>Could not read the list of known chassis %1: %2</translation>
    </message>
    <message>
        <source>Шасси %1 %2 забыто</source>
        <translation>Chassis %1 %2 forgotten</translation>
    </message>
    <message>
        <source>Шасси %1 нет в списке известных шасси %2</source>
        <translation>Chassis %1 is not in the list of known chassis %2</translation>
    </message>
    <message>
        <source>Не удалось записать список известных шасси %1: %2</source>
        <translation>Could not write the list of known chassis %1: %2</translation>
    </message>
    <message>
        <source>Шасси %1 %2 (порт %3) известно по прошлой работе; пока оно не ответит, оно считается не отвечающим</source>
        <translation>Chassis %1 %2 (port %3) is known from an earlier run; until it answers, it counts as not responding</translation>
    </message>
    <message>
        <source>Список известных шасси %1 снова записывается</source>
        <translation>The list of known chassis %1 is written again</translation>
    </message>
    <message>
        <source>Список известных шасси %1 снова читается</source>
        <translation>The list of known chassis %1 is read again</translation>
    </message>
    <message>
        <source>Файл метрик %1 снова записывается</source>
        <translation>The metrics file %1 is written again</translation>
    </message>
    <message>
        <source>Получен сигнал %1, мониторинг остановлен</source>
        <translation>Signal %1 received, monitoring stopped</translation>
    </message>
    <message>
        <source>Шасси не доступны другим программам: нет папки для сокета (нет ни RUNTIME_DIRECTORY, ни XDG_RUNTIME_DIR, ни TARSEL_MONITOR_SOCKET)</source>
        <translation>The chassis are not shared with other programs: no folder for the socket (neither RUNTIME_DIRECTORY nor XDG_RUNTIME_DIR nor TARSEL_MONITOR_SOCKET)</translation>
    </message>
    <message>
        <source>Шасси доступны другим программам через %1</source>
        <translation>The chassis are shared with other programs through %1</translation>
    </message>
</context>
<context>
    <name>MonitorTransport</name>
    <message>
        <source>Монитор не принял запрос</source>
        <translation>The monitor did not take the request</translation>
    </message>
    <message>
        <source>Монитор прислал непонятный ответ</source>
        <translation>The monitor sent an answer that cannot be read</translation>
    </message>
    <message>
        <source>Связь с монитором потеряна</source>
        <translation>The connection to the monitor was lost</translation>
    </message>
    <message>
        <source>Запрос не помещается в обмен через монитор</source>
        <translation>The request does not fit an exchange through the monitor</translation>
    </message>
</context>
<context>
    <name>MonitoredChassis</name>
    <message>
        <source>Найдено устройство %1 %2 на порту %3</source>
        <translation>Found chassis %1 %2 on port %3</translation>
    </message>
    <message>
        <source>%1: Состояние модуля в слоте %2 (%3) изменилось: %4</source>
        <translation>%1: The state of the module in slot %2 (%3) changed: %4</translation>
    </message>
    <message>
        <source>Связь с устройством %1 на порту %2 потеряна</source>
        <translation>The connection to the chassis %1 on port %2 was lost</translation>
    </message>
    <message>
        <source>Устройство на порту %1 не ответило при чтении</source>
        <translation>The chassis on port %1 did not answer the read</translation>
    </message>
    <message>
        <source>%1: линию заняла другая программа (обновление прошивки), опрос приостановлен</source>
        <translation>%1: another program took the line (firmware update), polling paused</translation>
    </message>
    <message>
        <source>%1: линия освобождена, опрос возобновлён</source>
        <translation>%1: the line was given back, polling resumed</translation>
    </message>
</context>
<context>
    <name>NameRepository</name>
    <message>
        <source>Новое устройство #%1</source>
        <translation>New chassis #%1</translation>
    </message>
</context>
<context>
    <name>Port</name>
    <message>
        <source>Эта сборка не открывает порты rfc2217:// (собрана без libtelnet)</source>
        <translation>This build cannot open rfc2217:// ports (built without libtelnet)</translation>
    </message>
</context>
<context>
    <name>PortDiagnostics</name>
    <message>
        <source>занят другим подключением к серверу (%1)</source>
        <translation>busy with another connection to the server (%1)</translation>
    </message>
    <message>
        <source>имя узла не найдено (%1)</source>
        <translation>host name not found (%1)</translation>
    </message>
    <message>
        <source>нет соединения с сервером (%1)</source>
        <translation>no connection to the server (%1)</translation>
    </message>
    <message>
        <source>исключён из поиска</source>
        <translation>excluded from the search</translation>
    </message>
    <message>
        <source>нет доступа — добавьте пользователя в группу dialout</source>
        <translation>no access: add the user to the group dialout</translation>
    </message>
    <message>
        <source>нет доступа</source>
        <translation>no access</translation>
    </message>
    <message>
        <source>занят другой программой</source>
        <translation>busy with another program</translation>
    </message>
    <message>
        <source>устройство не найдено</source>
        <translation>device not found</translation>
    </message>
    <message>
        <source>отвечает, но не передает конфигурацию</source>
        <translation>answers but sends no configuration</translation>
    </message>
    <message>
        <source>ожидает прошивку — tarselctl update-firmware --recover</source>
        <translation>waits for firmware: tarselctl update-firmware --recover</translation>
    </message>
    <message>
        <source>консоль ядра — не опрашивается</source>
        <translation>kernel console: not searched</translation>
    </message>
    <message>
        <source>занят другой программой (%1)</source>
        <translation>busy with another program (%1)</translation>
    </message>
    <message>
        <source>нет ответа — опрашивается реже</source>
        <translation>no answer, so probed less often</translation>
    </message>
    <message>
        <source>не последовательный порт (%1)</source>
        <translation>not a serial port (%1)</translation>
    </message>
    <message>
        <source>сервер отключён: %1</source>
        <translation>server dropped: %1</translation>
    </message>
</context>
<context>
    <name>PortReport</name>
    <message>
        <source>нет ответа от устройства</source>
        <translation>no answer from a chassis</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Демодуляторы Tarsel и Tarsel-X</source>
        <translation>Tarsel and Tarsel-X demodulators</translation>
    </message>
</context>
<context>
    <name>RestoreFlow</name>
    <message>
        <source>Изменений нет: настройки устройства уже совпадают с файлом. Ничего не сохранено.</source>
        <translation>No changes: the chassis&apos; settings already match the file. Nothing was stored.</translation>
    </message>
    <message>
        <source>Устройство %1 %2 отключено: настройки из файла не восстановлены и не сохранены.</source>
        <translation>The chassis %1 %2 is disconnected: the settings of the file were neither restored nor stored.</translation>
    </message>
</context>
<context>
    <name>RestorePreview</name>
    <message>
        <source>Восстановление настроек</source>
        <translation>Settings restore</translation>
    </message>
    <message>
        <source>Слот</source>
        <translation>Slot</translation>
    </message>
    <message>
        <source>Модуль</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>Настройка</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Сейчас</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>После восстановления</source>
        <translation>After the restore</translation>
    </message>
    <message>
        <source>Применить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message numerus="yes">
        <source>Восстановление из файла «%1» изменит в устройстве %2 настройки (%n):</source>
        <translation>
            <numerusform>Restoring from the file &quot;%1&quot; changes this setting of the chassis %2 (%n):</numerusform>
            <numerusform>Restoring from the file &quot;%1&quot; changes these settings of the chassis %2 (%n):</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Не будет восстановлено (%n):</source>
        <translation>
            <numerusform>Will not be restored (%n item):</numerusform>
            <numerusform>Will not be restored (%n items):</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Rfc2217Session</name>
    <message>
        <source>сервер ведёт согласование параметров без конца (больше %1 команд)</source>
        <translation>the server negotiates options without end (more than %1 commands)</translation>
    </message>
    <message>
        <source>сервер включил сжатие, которое не было согласовано</source>
        <translation>the server turned on compression that was never agreed</translation>
    </message>
    <message>
        <source>сервер прислал подсогласование длиннее %1 байт</source>
        <translation>the server sent a subnegotiation longer than %1 bytes</translation>
    </message>
    <message>
        <source>сервер нарушил протокол telnet</source>
        <translation>the server broke the telnet protocol</translation>
    </message>
</context>
<context>
    <name>Rfc2217Transport</name>
    <message>
        <source>сервер установил %1 бод вместо %2</source>
        <translation>the server set %1 baud instead of %2</translation>
    </message>
    <message>
        <source>сервер не подтвердил скорость %1 бод</source>
        <translation>the server did not confirm the speed of %1 baud</translation>
    </message>
    <message>
        <source>сервер не поддерживает RFC 2217 (COM-PORT-OPTION)</source>
        <translation>the server does not support RFC 2217 (COM-PORT-OPTION)</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>Устройство на порту %1 не найдено</source>
        <translation>No chassis found on port %1</translation>
    </message>
    <message>
        <source>Устройство с серийным номером %1 не найдено</source>
        <translation>No chassis with the serial number %1 found</translation>
    </message>
    <message>
        <source>Связь с устройством %1 на порту %2 потеряна</source>
        <translation>The connection to the chassis %1 on port %2 was lost</translation>
    </message>
</context>
<context>
    <name>Set</name>
    <message>
        <source>Модуль %1: восстановление завершено</source>
        <translation>Module %1: restored</translation>
    </message>
    <message>
        <source>Модуль %1: восстановлен не полностью</source>
        <translation>Module %1: partly restored</translation>
    </message>
    <message>
        <source>Модуль %1: типы модулей не совпадают</source>
        <translation>Module %1: the module types differ</translation>
    </message>
    <message>
        <source>Модуль %1: параметр &quot;%2&quot; не найден.</source>
        <translation>Module %1: setting &quot;%2&quot; not found.</translation>
    </message>
    <message>
        <source>Модуль %1: неверное значение параметра &quot;%2&quot;.</source>
        <translation>Module %1: wrong value of the setting &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Модуль %1: нет в файле, настройки модуля не изменены</source>
        <translation>Module %1: not in the file, its settings are left as they are</translation>
    </message>
</context>
<context>
    <name>SetCommand</name>
    <message>
        <source>62–74 или 76–108 МГц, шаг 0.01</source>
        <translation>62–74 or 76–108 MHz, step 0.01</translation>
    </message>
    <message>
        <source>48–862 МГц, шаг 0.01</source>
        <translation>48–862 MHz, step 0.01</translation>
    </message>
    <message>
        <source>Номер слота должен быть от 0 до 15: %1</source>
        <translation>The slot number must be from 0 to 15: %1</translation>
    </message>
    <message>
        <source>В слоте %1 нет модуля с настройками (%2)</source>
        <translation>Slot %1 holds no module with settings (%2)</translation>
    </message>
    <message>
        <source>Tarsel принимает настройки модулей только вместе с сохранением конфигурации: добавьте --store</source>
        <translation>A Tarsel takes module settings only together with storing the configuration: add --store</translation>
    </message>
    <message>
        <source>Неверное значение параметра %1: %2 (допустимо: %3)</source>
        <translation>Wrong value of the setting %1: %2 (allowed: %3)</translation>
    </message>
    <message>
        <source>Параметр %1 не относится к модулю %2</source>
        <translation>The setting %1 does not apply to the module %2</translation>
    </message>
    <message>
        <source>Ожидается ИМЯ=ЗНАЧЕНИЕ: %1</source>
        <translation>NAME=VALUE expected: %1</translation>
    </message>
    <message>
        <source>Частота %1 МГц округлена до %2 МГц</source>
        <translation>Frequency %1 MHz rounded to %2 MHz</translation>
    </message>
    <message>
        <source>Tarsel не принимает порог уровня сигнала</source>
        <translation>A Tarsel takes no signal level threshold</translation>
    </message>
    <message>
        <source>Неизвестный параметр: %1</source>
        <translation>Unknown setting: %1</translation>
    </message>
</context>
<context>
    <name>SettingsChanges</name>
    <message>
        <source>Управляющий модуль: %1 -&gt; %2</source>
        <translation>Control module: %1 -&gt; %2</translation>
    </message>
    <message>
        <source>Слот %1 (%2): %3: %4 -&gt; %5</source>
        <translation>Slot %1 (%2): %3: %4 -&gt; %5</translation>
    </message>
    <message>
        <source>Управляющий модуль</source>
        <translation>Control module</translation>
    </message>
    <message>
        <source>Частота, МГц</source>
        <translation>Frequency, MHz</translation>
    </message>
    <message>
        <source>Диагностика</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Пороговый уровень</source>
        <translation>Threshold level</translation>
    </message>
    <message>
        <source>Громкость</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Стандарт видео</source>
        <translation>Video standard</translation>
    </message>
    <message>
        <source>Стандарт аудио</source>
        <translation>Sound standard</translation>
    </message>
    <message>
        <source>Включена</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Выключена</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Изменений нет</source>
        <translation>No changes</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Основная информация</source>
        <translation>General information</translation>
    </message>
    <message>
        <source>Имя устройства</source>
        <translation>Chassis name</translation>
    </message>
    <message>
        <source>Н/Д</source>
        <translation>N/A</translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Версия ПО</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>(обновить)</source>
        <translation>(update)</translation>
    </message>
    <message>
        <source>Конфигурация</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Store</translation>
    </message>
    <message>
        <source>Резервная копия настроек:</source>
        <translation>Settings backup:</translation>
    </message>
    <message>
        <source>Создать</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Выберите файл прошивки</source>
        <translation>Choose the firmware file</translation>
    </message>
    <message>
        <source>Изменения конфигурации не сохранены в памяти устройства: %1

При обновлении прошивки устройство перезапускается, и несохраненные изменения теряются. Сохранить их перед обновлением?</source>
        <translation>Configuration changes are not stored in the chassis&apos; memory: %1

The chassis restarts during a firmware update, and unsaved changes are lost. Store them before the update?</translation>
    </message>
    <message>
        <source>Устройство перезапущено, несохраненные изменения утеряны: %1</source>
        <translation>The chassis restarted, unsaved changes are lost: %1</translation>
    </message>
    <message>
        <source>Журнал аварий</source>
        <translation>Alarm history</translation>
    </message>
    <message>
        <source>Связь с устройством потеряна, несохраненные изменения утеряны: %1</source>
        <translation>The connection to the chassis was lost, unsaved changes are lost: %1</translation>
    </message>
    <message>
        <source>Выберите место для сохранения настроек</source>
        <translation>Choose where to save the settings</translation>
    </message>
    <message>
        <source>Ошибка создания резервной копии настроек</source>
        <translation>Error creating the settings backup</translation>
    </message>
    <message>
        <source>Выберите файл настроек для восстановления</source>
        <translation>Choose the settings file to restore</translation>
    </message>
    <message>
        <source>Программа закрыта без сохранения изменений: %1</source>
        <translation>The program was closed without storing the changes: %1</translation>
    </message>
    <message>
        <source>Не сохранено: %1</source>
        <translation>Not stored: %1</translation>
    </message>
    <message>
        <source>Не передано: %1</source>
        <translation>Not sent: %1</translation>
    </message>
    <message>
        <source>Не сохранено в памяти устройства: %1</source>
        <translation>Not stored in the chassis&apos; memory: %1</translation>
    </message>
    <message>
        <source>Не передано на устройство: %1</source>
        <translation>Not sent to the chassis: %1</translation>
    </message>
    <message>
        <source>Ошибка обновления программного обеспечения</source>
        <translation>Firmware update error</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Вы пытаетесь понизить версию прошивки устройства.

Продолжить?</source>
        <translation>You are about to downgrade the chassis&apos; firmware.

Continue?</translation>
    </message>
    <message>
        <source>Выбранная прошивка уже установлена на устройство.

Продолжить?</source>
        <translation>The chosen firmware is already installed on the chassis.

Continue?</translation>
    </message>
    <message>
        <source>Несохраненные изменения</source>
        <translation>Unsaved changes</translation>
    </message>
    <message>
        <source>Сохранить и обновить</source>
        <translation>Store and update</translation>
    </message>
    <message>
        <source>Обновить без сохранения</source>
        <translation>Update without storing</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Прошивка</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Обновление программного обеспечения</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Ошибка восстановления резервной копии настроек</source>
        <translation>Error restoring the settings backup</translation>
    </message>
    <message>
        <source>Отчет о восстановлении</source>
        <translation>Restore report</translation>
    </message>
    <message>
        <source>ПОРТ</source>
        <translation>PORT</translation>
    </message>
    <message>
        <source>Произошла ошибка во время передачи прошивки на устройство.

Устройство, возможно, ожидает в загрузчике остаток прошивки и не отвечает программе. Проверьте кабель и завершите передачу той же прошивкой:

tarselctl update-firmware --recover %1 %2

После этого устройство запускается, и программа находит его снова.</source>
        <translation>An error occurred while transferring the firmware to the device.

The device may be waiting in its boot loader for the rest of the firmware and does not answer the program. Check the cable and finish the transfer with the same firmware:

tarselctl update-firmware --recover %1 %2

The device then starts, and the program finds it again.</translation>
    </message>
    <message>
        <source>Файл «%1» уже существует.
Заменить его?</source>
        <translation>The file &quot;%1&quot; already exists.
Replace it?</translation>
    </message>
</context>
<context>
    <name>ShareServer</name>
    <message>
        <source>Другой монитор уже принимает программы на %1</source>
        <translation>Another monitor already serves programs on %1</translation>
    </message>
    <message>
        <source>Не удалось открыть %1 для других программ: %2</source>
        <translation>Could not open %1 for other programs: %2</translation>
    </message>
</context>
<context>
    <name>Simulation</name>
    <message>
        <source>Неизвестная модель: %1</source>
        <translation>Unknown model: %1</translation>
    </message>
    <message>
        <source>Имитация устройств на этой системе недоступна</source>
        <translation>Simulated chassis are not available on this system</translation>
    </message>
</context>
<context>
    <name>SnmpSubagent</name>
    <message>
        <source>по умолчанию</source>
        <translation>default</translation>
    </message>
    <message>
        <source>SNMP: снова подключено к агенту (AgentX %1)</source>
        <translation>SNMP: connected to the agent again (AgentX %1)</translation>
    </message>
    <message>
        <source>SNMP: подключено к агенту (AgentX %1), MIB %2</source>
        <translation>SNMP: connected to the agent (AgentX %1), MIB %2</translation>
    </message>
    <message>
        <source>SNMP: связь с агентом (AgentX %1) потеряна; монитор подключится снова, когда агент ответит</source>
        <translation>SNMP: the connection to the agent (AgentX %1) is lost; the monitor connects again once the agent answers</translation>
    </message>
    <message>
        <source>SNMP: агент (AgentX %1) не отвечает; монитор подключится, когда агент запустится</source>
        <translation>SNMP: the agent (AgentX %1) does not answer; the monitor connects once the agent starts</translation>
    </message>
    <message>
        <source>SNMP уже запущен в этом процессе</source>
        <translation>SNMP is already running in this process</translation>
    </message>
    <message>
        <source>Эта сборка tarselctl не поддерживает SNMP: она собрана без библиотеки net-snmp (libsnmp-dev)</source>
        <translation>This build of tarselctl has no SNMP: it was built without the net-snmp library (libsnmp-dev)</translation>
    </message>
    <message>
        <source>SNMP: пока агент (AgentX %1) недоступен, хранятся только последние %2 уведомлений; более ранние отброшены</source>
        <translation>SNMP: while the agent (AgentX %1) is unavailable, only the latest %2 notifications are kept; older ones are dropped</translation>
    </message>
    <message>
        <source>SNMP: агент (AgentX %1) не ответил; монитор остановлен, не дождавшись его</source>
        <translation>SNMP: the agent (AgentX %1) did not answer; the monitor stopped without waiting for it</translation>
    </message>
    <message>
        <source>SNMP: файл активных аварий %1 снова записывается</source>
        <translation>SNMP: the file of active alarms %1 is written again</translation>
    </message>
    <message>
        <source>SNMP: не удалось записать файл активных аварий %1: %2</source>
        <translation>SNMP: could not write the file of active alarms %1: %2</translation>
    </message>
    <message>
        <source>SNMP: не удалось прочитать файл активных аварий %1: %2</source>
        <translation>SNMP: could not read the file of active alarms %1: %2</translation>
    </message>
</context>
<context>
    <name>TarselCtl</name>
    <message>
        <source>Справка: tarselctl --help</source>
        <translation>Help: tarselctl --help</translation>
    </message>
    <message>
        <source>Порт %1 исключен из поиска</source>
        <translation>Port %1 is excluded from the search</translation>
    </message>
    <message>
        <source>Не удалось вывести результат</source>
        <translation>Could not write the result</translation>
    </message>
    <message>
        <source>Файл настроек %1 не найден</source>
        <translation>Settings file %1 not found</translation>
    </message>
</context>
<context>
    <name>TcpTransport</name>
    <message>
        <source>неверное имя порта: ожидается socket://УЗЕЛ:ПОРТ или rfc2217://УЗЕЛ:ПОРТ</source>
        <translation>wrong port name: socket://HOST:PORT or rfc2217://HOST:PORT expected</translation>
    </message>
    <message>
        <source>сервер в режиме TCP (socket://) держит свою скорость линии: скорость загрузчика (%1 бод) недоступна</source>
        <translation>a server in TCP mode (socket://) keeps its own line speed: the boot loader&apos;s speed (%1 baud) is unavailable</translation>
    </message>
    <message>
        <source>сервер закрыл соединение</source>
        <translation>the server closed the connection</translation>
    </message>
    <message>
        <source>сервер закрыл соединение: %1</source>
        <translation>the server closed the connection: %1</translation>
    </message>
    <message>
        <source>сервер прислал больше %1 КБ, не дожидаясь ответа</source>
        <translation>the server sent more than %1 KB without waiting for an answer</translation>
    </message>
    <message>
        <source>сервер не принимает отправленное (больше %1 КБ ждут отправки)</source>
        <translation>the server does not take what is sent (more than %1 KB waiting to be sent)</translation>
    </message>
</context>
<context>
    <name>UnknownModule</name>
    <message>
        <source>Неизвестный</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>UnsavedChanges</name>
    <message>
        <source>слот %1 (%2)</source>
        <translation>slot %1 (%2)</translation>
    </message>
    <message>
        <source>контрольный модуль</source>
        <translation>control module</translation>
    </message>
    <message>
        <source>слот %1</source>
        <translation>slot %1</translation>
    </message>
    <message>
        <source>слоты %1</source>
        <translation>slots %1</translation>
    </message>
</context>
<context>
    <name>UpdateFirmwareCommand</name>
    <message>
        <source>Прошивка Tarsel не обновляется программой</source>
        <translation>A Tarsel&apos;s firmware is not updated by the program</translation>
    </message>
    <message>
        <source>Вы пытаетесь понизить версию прошивки устройства (%1). Чтобы продолжить, добавьте --allow-downgrade.</source>
        <translation>You are about to downgrade the chassis&apos; firmware (%1). To go on, add --allow-downgrade.</translation>
    </message>
    <message>
        <source>Выбранная прошивка уже установлена на устройство (%1). Чтобы продолжить, добавьте --allow-reinstall.</source>
        <translation>The chosen firmware is already installed on the chassis (%1). To go on, add --allow-reinstall.</translation>
    </message>
    <message>
        <source>Обновление прошивки недоступно</source>
        <translation>The firmware update is unavailable</translation>
    </message>
    <message>
        <source>Версия ПО: %1</source>
        <translation>Firmware version: %1</translation>
    </message>
    <message>
        <source>Обновление прошивки нельзя прервать: устройство осталось бы в загрузчике. Дождитесь окончания.</source>
        <translation>A firmware update cannot be interrupted: the chassis would stay in its boot loader. Wait for its end.</translation>
    </message>
    <message>
        <source>Обновление прошивки не выполнено</source>
        <translation>The firmware was not updated</translation>
    </message>
    <message>
        <source>Загрузчик не называет серийного номера: укажите порт устройства</source>
        <translation>A boot loader does not tell its serial number: give the chassis&apos; port</translation>
    </message>
    <message>
        <source>Устройство на порту %1 работает, восстановление не требуется</source>
        <translation>The chassis on port %1 is running, no recovery is needed</translation>
    </message>
    <message>
        <source>Устройство на порту %1 не отвечает, и его загрузчик не ждет прошивку</source>
        <translation>The chassis on port %1 does not answer, and its boot loader waits for no firmware</translation>
    </message>
    <message>
        <source>Устройство на порту %1 не отвечает</source>
        <translation>The chassis on port %1 does not answer</translation>
    </message>
</context>
<context>
    <name>Vomar</name>
    <message>
        <source>Vomar</source>
        <translation>Vomar</translation>
    </message>
</context>
<context>
    <name>VomarR</name>
    <message>
        <source>Vomar-R</source>
        <translation>Vomar-R</translation>
    </message>
</context>
<context>
    <name>VomarRView</name>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Оценка уровня сигнала</source>
        <translation>Signal level rating</translation>
    </message>
    <message>
        <source>Уровень сигнала</source>
        <translation>Signal level</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source> МГц</source>
        <translation> MHz</translation>
    </message>
    <message>
        <source>Диагностика</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Пороговый уровень</source>
        <translation>Threshold level</translation>
    </message>
    <message>
        <source>Громкость</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>RDS</source>
        <translation>RDS</translation>
    </message>
    <message>
        <source>Режим звука</source>
        <translation>Sound mode</translation>
    </message>
    <message>
        <source>Есть</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Стерео</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Моно</source>
        <translation>Mono</translation>
    </message>
</context>
<context>
    <name>VomarView</name>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Оценка уровня сигнала</source>
        <translation>Signal level rating</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source> МГц</source>
        <translation> MHz</translation>
    </message>
    <message>
        <source>Канал</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Диагностика</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Пороговый уровень</source>
        <translation>Threshold level</translation>
    </message>
</context>
<context>
    <name>VomarX</name>
    <message>
        <source>Vomar-X</source>
        <translation>Vomar-X</translation>
    </message>
</context>
<context>
    <name>VomarXView</name>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Оценка уровня сигнала</source>
        <translation>Signal level rating</translation>
    </message>
    <message>
        <source>Уровень сигнала</source>
        <translation>Signal level</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source> МГц</source>
        <translation> MHz</translation>
    </message>
    <message>
        <source>Канал</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Диагностика</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Пороговый уровень</source>
        <translation>Threshold level</translation>
    </message>
    <message>
        <source>Стандарт аудио</source>
        <translation>Sound standard</translation>
    </message>
    <message>
        <source>NICAM</source>
        <translation>NICAM</translation>
    </message>
    <message>
        <source>A2</source>
        <translation>A2</translation>
    </message>
    <message>
        <source>Стандарт видео</source>
        <translation>Video standard</translation>
    </message>
    <message>
        <source>D/K</source>
        <translation>D/K</translation>
    </message>
    <message>
        <source>B/G</source>
        <translation>B/G</translation>
    </message>
</context>
<context>
    <name>XmlSerializer</name>
    <message>
        <source>Файл не является файлом резервной копии настроек</source>
        <translation>The file is not a settings backup file</translation>
    </message>
    <message>
        <source>Отчет о восстановлении настроек:</source>
        <translation>Settings restore report:</translation>
    </message>
    <message>
        <source>Ошибка: неверный атрибут id (строка файла %1). Пропуск элемента.</source>
        <translation>Error: wrong attribute id (line %1 of the file). The element is skipped.</translation>
    </message>
    <message>
        <source>Ошибка разметки XML-файла: %1 (строка файла %2)</source>
        <translation>XML markup error: %1 (line %2 of the file)</translation>
    </message>
</context>
</TS>
