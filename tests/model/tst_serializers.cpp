/*
 * Checks the XML and CSV settings backups of a Device from end to end: a device is built, written
 * out or given prepared bytes to restore, and then the report text and a textual dump of the
 * device are compared with what is expected. The helpers in the unnamed namespace do the building,
 * run a serializer over an in-memory buffer and make the dump. A refused file must leave the
 * device as it was and gives one message, while an accepted file gives a report starting with
 * Header. Expected line numbers depend on the exact shape of the documents the helpers assemble.
 */
#include "CsvSerializer.h"
#include "Device.h"
#include "ModuleFabric.h"
#include "ModuleFixture.h"
#include "ModuleType.h"
#include "SimulatedChassis.h"
#include "VomarR.h"
#include "VomarX.h"
#include "XmlSerializer.h"
#include "tarsel/ConfigLayout.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtTest/QtTest>
#include <cstring>
#include <memory>

// Test table columns go through Qt's meta-type system, so the two enums used with addColumn and
// QFETCH are declared to it. The macro has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Sim::Model)
Q_DECLARE_METATYPE(ModuleType)

namespace {

// Filled by position, as in {0, ModuleType::VomarX, 175250, 3}. Reordering the fields would
// silently change the meaning of the tables, since swapped integer constants still compile.
struct SlotSpec
{
    int slot;
    ModuleType type;
    quint32 kHz;
    int threshold;
};

// A device of that model holding the given modules, thresholds as indices; diagnostics on,
// volume 10 for a Vomar-R.
std::unique_ptr<Device> makeDevice(SearchDevice::DeviceType model,
                                   std::initializer_list<SlotSpec> modules, int controlModule = 0)
{
    auto device = std::make_unique<Device>(std::make_shared<ModuleFabric>(), model);
    DeviceConfig config;
    // Slots not named in the list keep the state of a default DeviceConfig.
    for (const SlotSpec &spec : modules) {
        config.slots[spec.slot].setModuleType(quint8(spec.type));
        config.slots[spec.slot].setModulePresent(true);
        config.slots[spec.slot].setFrequency(spec.kHz);
    }
    config.controlModule = quint8(controlModule);
    device->setConfig(config);
    // A second pass is needed because thresholds and volume are set on the module objects, and
    // those have the requested types only once the device has its configuration.
    for (const SlotSpec &spec : modules) {
        device->module(spec.slot)->setThresholdLevel(spec.threshold);
        if (auto *r = qobject_cast<VomarR *>(device->module(spec.slot)))
            r->setVolume(10);
    }
    return device;
}

// The device model as the program reads it from the simulated demo chassis of that model.
std::unique_ptr<Device> simulatedDevice(Sim::Model model)
{
    // Sim::Model and SearchDevice::DeviceType are separate enums, so the model is mapped by hand
    // further down when the Device is made.
    Sim::SimulatedChassis chassis(Sim::ChassisSetup::demo(model));
    const QByteArray bytes = chassis.configBytes();
    DeviceConfig config;
    quint8 thresholds[DeviceConfig::SlotCount] = {};
    // The two models deliver their configuration differently. The Tarsel-X bytes are copied
    // straight over a DeviceConfig, so the struct's memory layout must match them and there must
    // be at least sizeof config of them. The Tarsel bytes go through ConfigLayout::decode instead.
    // Thresholds are read from the chassis for the Tarsel-X alone; for the Tarsel the array stays
    // at zero.
    if (model == Sim::Model::TarselX) {
        std::memcpy(&config, bytes.constData(), sizeof config);
        for (int slot = 0; slot < DeviceConfig::SlotCount; ++slot)
            thresholds[slot] = chassis.threshold(slot);
    } else {
        Tarsel::ConfigLayout::Bytes layout;
        std::memcpy(layout.data(), bytes.constData(), layout.size());
        config = Tarsel::ConfigLayout::decode(layout);
    }
    auto device = std::make_unique<Device>(std::make_shared<ModuleFabric>(),
                                           model == Sim::Model::TarselX ? SearchDevice::TarselX
                                                                        : SearchDevice::Tarsel);
    // The configuration goes in before the thresholds, the same order as in makeDevice, because
    // thresholds belong to the modules that the configuration defines.
    device->setConfig(config);
    device->setThresholdLevels(thresholds);
    return device;
}

// Every slot's module and settings, and the control module.
QStringList describe(const Device &device)
{
    // Line n describes slot n and the last line is the control module. The restore tests rely on
    // this order when they overwrite expected[0], expected[4] or expected.last(). A line reads,
    // for example, "0 VomarX: 175250 kHz, threshold 3, diagnostic on, video DK, sound NICAM".
    QStringList lines;
    for (int slot = 0; slot < device.moduleCount(); ++slot)
        lines << QStringLiteral("%1 %2: %3")
                     .arg(slot)
                     .arg(device.module(slot)->metaObject()->className(),
                          describe(*device.module(slot)));
    lines << QStringLiteral("control %1").arg(device.controlModule());
    return lines;
}

// Returns the backup as bytes. A failed write comes back as the text "write failed", so that it
// shows up as a readable difference in the caller's QCOMPARE.
QByteArray written(const Interfaces::SettingsSerializer &serializer, const Device &device)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly | QIODevice::Text);
    if (!serializer.write(buffer, device))
        return QByteArray("write failed");
    return buffer.data();
}

// Returns the serializer's verdict and puts its report in result. The data is taken by value
// because QBuffer works on a modifiable array through a pointer, and that array has to outlive the
// buffer.
bool restored(const Interfaces::SettingsSerializer &serializer, QByteArray data, Device &device,
              QString &result)
{
    QBuffer buffer(&data);
    // Text mode turns CR LF into LF on reading, so the CSV row with CR LF line ends reaches the
    // serializer through the same translation as a file opened as text.
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return serializer.restore(buffer, device, result);
}

// Reads without text mode, so the comparison is with the raw bytes on disk. A file that can't be
// opened gives an empty array, which the caller must check for, or a missing file would look like
// a wrong backup.
QByteArray golden(const char *name)
{
    QFile file(QStringLiteral(TEST_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// First line of the report of an accepted restore. The refusal messages in the tables come without
// it.
const QString Header = QStringLiteral("Отчет о восстановлении настроек:\n");

// The Vomar-X of the XML table in slot 0 of an otherwise empty Tarsel-X.
std::unique_ptr<Device> xmlTableDevice()
{
    // These values must agree with the text named start in xmlRestore_data, which is the expected
    // dump when nothing is applied.
    return makeDevice(SearchDevice::TarselX, {{0, ModuleType::VomarX, 175250, 3}});
}

// Each of the five values differs from what xmlTableDevice holds (183.25 against 175.25 MHz,
// threshold 5 against 3, and so on), so a parameter that is silently not applied shows up in the
// dump. The text spans seven lines, and expected error positions count them.
const QByteArray GoodModule = R"(<module id="0" type="VomarX">
        <diagnostic>false</diagnostic>
        <frequency>183.25</frequency>
        <soundStandart>A2</soundStandart>
        <thresholdLevel>5</thresholdLevel>
        <videoStandart>BG</videoStandart>
    </module>)";

QByteArray xmlDocument(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body + "\n";
}

// Seventeen lines of a Tarsel backup: slot 0 at 59.25 MHz, slot 4 at 88.30 MHz, diagnostics off,
// control module 3.
QStringList csvLines()
{
    // Line n of the file belongs to slot n - 1, and the line after the last slot is the control
    // module. The second field is 1 for diagnostics on and 0 for off.
    QStringList lines;
    for (int slot = 0; slot < DeviceConfig::SlotCount; ++slot)
        lines << QStringLiteral("0.00;1;");
    lines[0] = QStringLiteral("59.25;0;");
    lines[4] = QStringLiteral("88.30;0;");
    lines << QStringLiteral("3;;");
    return lines;
}

QByteArray csv(const QStringList &lines)
{
    return (lines.join('\n') + '\n').toUtf8();
}

// Replaces one line, counted from 1 as in the error messages: csvWith(5, ...) changes slot 4 and
// csvWith(17, ...) the control module.
QByteArray csvWith(int line, const QString &text)
{
    QStringList lines = csvLines();
    lines[line - 1] = text;
    return csv(lines);
}

// Drops the given line and what follows it, so csvWithout(11) leaves ten lines.
QByteArray csvWithout(int fromLine)
{
    return csv(csvLines().mid(0, fromLine - 1));
}

} // namespace

// Qt Test calls the private slots by itself. A slot whose name ends in _data fills the table for
// the slot without that ending, which then runs once per row, so the two names must stay paired
// and the QFETCH names must match the columns.
class TestSerializers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filters();
    void goldenBackups_data();
    void goldenBackups();
    void xmlRoundTrip();
    void frequenciesKeptExactly_data();
    void frequenciesKeptExactly();
    void xmlRestore_data();
    void xmlRestore();
    void csvListsEmptySlots();
    void csvRestore_data();
    void csvRestore();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
};

// Pins the exact filter texts, including the bracketed pattern that Qt file dialogs take the file
// extension from.
void TestSerializers::filters()
{
    QCOMPARE(XmlSerializer().filter(), QStringLiteral("XML (*.xml)"));
    QCOMPARE(CsvSerializer().filter(), QStringLiteral("CSV (*.csv)"));
}

void TestSerializers::goldenBackups_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<QString>("file");
    QTest::newRow("Tarsel-X: XML") << Sim::Model::TarselX << "backup-tarselx.xml";
    QTest::newRow("Tarsel: CSV") << Sim::Model::Tarsel << "backup-tarsel.csv";
}

// Whole files, byte for byte, of the simulated demo chassis.
void TestSerializers::goldenBackups()
{
    QFETCH(Sim::Model, model);
    QFETCH(QString, file);
    const auto device = simulatedDevice(model);
    // The two make_unique calls give unrelated pointer types, so one branch is converted to the
    // base type explicitly to give the conditional expression a common type.
    const std::unique_ptr<Interfaces::SettingsSerializer> serializer = model == Sim::Model::TarselX
        ? std::unique_ptr<Interfaces::SettingsSerializer>(std::make_unique<XmlSerializer>())
        : std::make_unique<CsvSerializer>();
    const QByteArray expected = golden(file.toLatin1().constData());
    // Stops here when the golden file is missing or empty, before a misleading comparison.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(written(*serializer, *device), expected);

    // And it reads back onto a chassis of the same model with only completion lines.
    auto other = simulatedDevice(model);
    // The CSV file holds no thresholds and the XML file no control module. The final comparison
    // therefore also relies on both devices coming from the same demo setup.
    const QStringList before = describe(*device);
    QString result;
    QVERIFY(restored(*serializer, expected, *other, result));
    QVERIFY(result.startsWith(Header));
    // The report ends with a newline, and skipping empty parts keeps the piece after it from being
    // tested as a line.
    for (const QString &line : result.mid(Header.size()).split('\n', Qt::SkipEmptyParts))
        QVERIFY2(line.endsWith(": восстановление завершено"), qPrintable(line));
    QCOMPARE(describe(*other), before);
}

// Every module setting comes back; the control module is not part of the file.
void TestSerializers::xmlRoundTrip()
{
    const auto source = makeDevice(SearchDevice::TarselX,
                                   {{0, ModuleType::VomarX, 183250, 5},
                                    {1, ModuleType::VomarR, 100100, 7},
                                    {7, ModuleType::Vomar, 862000, 9}},
                                   4);
    // The static casts are valid because makeDevice has just put a Vomar-X in slot 0 and a Vomar-R
    // in slot 1. The settings changed here move away from the makeDevice defaults, which the
    // target keeps, so they can match in the end only if they travel through the file.
    static_cast<VomarX *>(source->module(0))->setVideoStandart(VomarX::BG);
    static_cast<VomarX *>(source->module(0))->setSoundStandart(VomarX::A2);
    source->module(0)->setDiagnostic(false);
    static_cast<VomarR *>(source->module(1))->setVolume(15);
    // Same module types in the same slots, but different frequencies, thresholds and control
    // module.
    auto target = makeDevice(SearchDevice::TarselX,
                             {{0, ModuleType::VomarX, 48000, 1},
                              {1, ModuleType::VomarR, 62000, 1},
                              {7, ModuleType::Vomar, 49750, 1}},
                             9);

    XmlSerializer serializer;
    QString result;
    QVERIFY(restored(serializer, written(serializer, *source), *target, result));
    QCOMPARE(result,
             Header
                 + "Модуль 0: восстановление завершено\nМодуль 1: восстановление завершено\n"
                   "Модуль 7: восстановление завершено\n");
    QStringList expected = describe(*source);
    // The source has control module 4 and the target 9. As the file doesn't carry it, the target
    // must still have 9 after the restore.
    expected.last() = QStringLiteral("control 9");
    QCOMPARE(describe(*target), expected);
}

// Crosses ten frequencies with both formats. At least two decimals are written, so 183200 kHz is
// "183.20" and 48000 kHz is "48.00", and a third appears when the last kHz digit is not zero, as
// in 175255 kHz giving "175.255".
void TestSerializers::frequenciesKeptExactly_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<ModuleType>("type");
    QTest::addColumn<quint32>("kHz");
    QTest::addColumn<QString>("text");
    const struct
    {
        ModuleType type;
        quint32 kHz;
        const char *text;
    } rows[] = {
        {ModuleType::Vomar, 175255, "175.255"},  {ModuleType::Vomar, 175250, "175.25"},
        {ModuleType::Vomar, 175251, "175.251"},  {ModuleType::Vomar, 183200, "183.20"},
        {ModuleType::Vomar, 48000, "48.00"},     {ModuleType::Vomar, 48001, "48.001"},
        {ModuleType::Vomar, 861999, "861.999"},  {ModuleType::Vomar, 862000, "862.00"},
        {ModuleType::VomarR, 100105, "100.105"}, {ModuleType::VomarR, 64100, "64.10"},
    };
    for (const auto &row : rows) {
        for (Sim::Model model : {Sim::Model::TarselX, Sim::Model::Tarsel}) {
            QTest::addRow("%s %s", model == Sim::Model::TarselX ? "XML" : "CSV", row.text)
                << model << row.type << row.kHz << QString::fromLatin1(row.text);
        }
    }
}

// Backup and restore give back every frequency to the kHz: the text has the third decimal
// exactly where the frequency needs it, so files of 10 kHz frequencies stay as they were.
void TestSerializers::frequenciesKeptExactly()
{
    QFETCH(Sim::Model, model);
    QFETCH(ModuleType, type);
    QFETCH(quint32, kHz);
    QFETCH(QString, text);
    const bool xml = model == Sim::Model::TarselX;
    const SearchDevice::DeviceType deviceModel = xml ? SearchDevice::TarselX : SearchDevice::Tarsel;
    // A starting frequency that occurs in no row for that module type, so the target can reach kHz
    // only through the restore. The threshold is equal on both sides because the CSV file doesn't
    // carry it.
    const quint32 other = type == ModuleType::VomarR ? 90000 : 500000;
    const auto source = makeDevice(deviceModel, {{3, type, kHz, 5}});
    auto target = makeDevice(deviceModel, {{3, type, other, 5}});
    const std::unique_ptr<Interfaces::SettingsSerializer> serializer = xml
        ? std::unique_ptr<Interfaces::SettingsSerializer>(std::make_unique<XmlSerializer>())
        : std::make_unique<CsvSerializer>();

    const QByteArray file = written(*serializer, *source);
    // For CSV the leading newline anchors the match at the start of a line, so "48.00" can't match
    // the tail of a longer number. This works because the module sits in slot 3 and so is not on
    // the first line. The ;1; is the diagnostic that makeDevice leaves on.
    const QByteArray expected
        = xml ? "<frequency>" + text.toLatin1() + "</frequency>" : "\n" + text.toLatin1() + ";1;\n";
    QVERIFY2(file.contains(expected), file.constData());
    QString result;
    QVERIFY(restored(*serializer, file, *target, result));
    QCOMPARE(target->module(3)->frequency(), kHz);
    // Writing the restored device again must give the same bytes, which also covers the other
    // values in the file.
    QCOMPARE(written(*serializer, *target), file);
}

// Rows give a file, whether restore accepts it, the full report and the expected state of slot 0.
// Problems inside the content, such as a bad id or a missing parameter, are reported and the
// restore still counts as accepted. Broken markup, a missing config element or an oversized file
// refuses the whole file, and slot 0 stays at start.
void TestSerializers::xmlRestore_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("slot0");

    const QString start = "175250 kHz, threshold 3, diagnostic on, video DK, sound NICAM";
    const QString restoredSlot = "183250 kHz, threshold 5, diagnostic off, video BG, sound A2";
    const QString done = Header + "Модуль 0: восстановление завершено\n";
    const QString notBackup = "Файл не является файлом резервной копии настроек";

    QTest::newRow("a backup") << xmlDocument("<config>\n    " + GoodModule + "\n</config>") << true
                              << done << restoredSlot;
    // The config element is accepted at any depth and needn't enclose the modules: here it is
    // empty and the module stands beside its parent.
    QTest::newRow("config deeper than the root")
        << xmlDocument("<backup><settings><config/></settings>" + GoodModule + "</backup>") << true
        << done << restoredSlot;
    QTest::newRow("id 16 skipped with its line number")
        << xmlDocument("<config>\n<module id=\"16\" type=\"VomarX\"><frequency>100</frequency>"
                       "</module>\n"
                       + GoodModule + "</config>")
        << true
        << Header
            + "Ошибка: неверный атрибут id (строка файла 3). Пропуск элемента.\n"
              "Модуль 0: восстановление завершено\n"
        << restoredSlot;
    // No usable module is left, yet the file is accepted. Slot 0 holds a module that the file
    // doesn't mention, and the report has to say that it was left unchanged.
    QTest::newRow("id missing and id not a number are skipped") << xmlDocument(
        "<config>\n<module type=\"VomarX\"/>\n<module id=\"x\"/>\n<module id=\"-1\"/>"
        "\n</config>") << true
                                                                << Header
            + "Ошибка: неверный атрибут id (строка файла 3). Пропуск элемента.\n"
              "Ошибка: неверный атрибут id (строка файла 4). Пропуск элемента.\n"
              "Ошибка: неверный атрибут id (строка файла 5). Пропуск элемента.\n"
              "Модуль 0: нет в файле, настройки модуля не изменены\n"
                                                                << start;
    QTest::newRow("a document cut off applies nothing")
        << xmlDocument("<config>\n    " + GoodModule + "\n    <module id=\"1\" type=") << false
        << "Ошибка разметки XML-файла: Premature end of document. (строка файла 11)" << start;
    QTest::newRow("no config element")
        << xmlDocument("<backup>" + GoodModule + "</backup>") << false << notBackup << start;
    // Besides the letter case, this row shows that 0 is read as a diagnostic value meaning off,
    // like false in GoodModule.
    QTest::newRow("FREQUENCY and Frequency are read as frequency")
        << xmlDocument("<config><module id=\"0\" type=\"VomarX\"><FREQUENCY>183.25</FREQUENCY>"
                       "<Diagnostic>0</Diagnostic><thresholdlevel>5</thresholdlevel>"
                       "<SoundStandart>A2</SoundStandart><VIDEOSTANDART>BG</VIDEOSTANDART>"
                       "</module></config>")
        << true << done << restoredSlot;
    // 100 MHz is replaced by 183.25 MHz before anything is applied. The three parameters that are
    // absent get a line each in the report and keep their old values.
    QTest::newRow("the last of two values counts")
        << xmlDocument("<config><module id=\"0\" type=\"VomarX\"><frequency>100</frequency>"
                       "<diagnostic>0</diagnostic><frequency>183.25</frequency></module></config>")
        << true
        << Header
            + "Модуль 0: параметр \"Пороговый уровень\" не найден.\n"
              "Модуль 0: параметр \"Стандарт аудио\" не найден.\n"
              "Модуль 0: параметр \"Стандарт видео\" не найден.\n"
              "Модуль 0: восстановлен не полностью\n"
        << "183250 kHz, threshold 3, diagnostic off, video DK, sound NICAM";
    QTest::newRow("an element inside a parameter is a markup error")
        << xmlDocument(
               "<config>\n<module id=\"0\" type=\"VomarX\">\n<frequency><b>1</b></frequency>"
               "</module></config>")
        << false << "Ошибка разметки XML-файла: Expected character data. (строка файла 4)" << start;

    // Reading stays bounded whatever the file holds.
    QTest::newRow("empty file")
        << QByteArray() << false
        << "Ошибка разметки XML-файла: Premature end of document. (строка файла 1)" << start;
    // 7919 is odd, so its multiples modulo 256 run through all 256 byte values, 16 times each in
    // 4096 bytes.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919) % 256);
    QTest::newRow("binary data")
        << binary << false
        << "Ошибка разметки XML-файла: Encountered incorrectly encoded content. (строка файла 1)"
        << start;
    // Deep enough to exhaust the stack of a reader that recurses once per level. The unknown
    // elements must be skipped and the module after them still read.
    constexpr int Depth = 100000;
    QTest::newRow("deep nesting") << xmlDocument("<config>" + QByteArray("<a>").repeated(Depth)
                                                 + QByteArray("</a>").repeated(Depth) + GoodModule
                                                 + "</config>")
                                  << true << done << restoredSlot;
    QTest::newRow("deep nesting left open")
        << xmlDocument("<config>" + QByteArray("<a>").repeated(Depth)) << false
        << "Ошибка разметки XML-файла: Premature end of document. (строка файла 3)" << start;
    // The markup is well formed and the module valid, so size is the sole ground for refusal: the
    // comment alone holds MaxFileSize bytes and the rest pushes the file over the limit.
    QTest::newRow("a file larger than any backup is refused unread")
        << xmlDocument("<config>" + GoodModule + "<!--"
                       + QByteArray(XmlSerializer::MaxFileSize, 'x') + "--></config>")
        << false << notBackup << start;
    QTest::newRow("entities expanding beyond reason")
        << xmlDocument("<!DOCTYPE config [<!ENTITY a \"" + QByteArray(1000, 'a')
                       + "\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n"
                         "<config><module id=\"0\" type=\"VomarX\"><frequency>&d;</frequency>"
                         "</module></config>")
        << false
        << "Ошибка разметки XML-файла: Entity expands to more characters than the entity expansion "
           "limit. (строка файла 3)"
        << start;
}

void TestSerializers::xmlRestore()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, accepted);
    QFETCH(QString, result);
    QFETCH(QString, slot0);

    auto device = xmlTableDevice();
    // The dump is taken before the restore and only the line of slot 0 is replaced, so the final
    // comparison also proves that the other slots and the control module were left alone.
    QStringList expected = describe(*device);
    expected[0] = QStringLiteral("0 VomarX: ") + slot0;
    QString answer;
    QCOMPARE(restored(XmlSerializer(), file, *device, answer), accepted);
    QCOMPARE(answer, result);
    QCOMPARE(describe(*device), expected);
}

void TestSerializers::csvListsEmptySlots()
{
    auto device = makeDevice(SearchDevice::Tarsel, {{1, ModuleType::Vomar, 183250, 3}}, 3);
    // Slot 5 has no module, so its values are stored by editing a copy of the configuration and
    // setting it again. They must appear in the sixth line as 123.45;0; although the slot is
    // empty.
    DeviceConfig config = device->config();
    // An empty slot keeps whatever frequency and diagnostic bit the chassis has stored.
    config.slots[5].setFrequency(123450);
    config.slots[5].setDiagnosticOff(true);
    device->setConfig(config);
    const QByteArray expected = "0.00;1;\n183.25;1;\n0.00;1;\n0.00;1;\n0.00;1;\n123.45;0;\n"
                                "0.00;1;\n0.00;1;\n0.00;1;\n0.00;1;\n0.00;1;\n0.00;1;\n0.00;1;\n"
                                "0.00;1;\n0.00;1;\n0.00;1;\n3;;\n";
    QCOMPARE(written(CsvSerializer(), *device), expected);
}

// Line numbers in the messages count from 1. A line that can't be parsed refuses the file and
// leaves both modules and the control module untouched, wherever it stands. A number that parses
// but doesn't suit the module is reported for that module, and the rest is applied. Among the
// invalid frequencies, 4295015.296 MHz is 4295015296 kHz, or 2^32 + 48000: cut to 32 bits it would
// pass as 48000 kHz, which a Vomar accepts.
void TestSerializers::csvRestore_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("slot0");
    QTest::addColumn<QString>("slot4");
    QTest::addColumn<int>("controlModule");

    const QString vomar = "49750 kHz, threshold 3, diagnostic on";
    const QString radio = "101700 kHz, threshold 3, diagnostic on, volume 10";
    const QString vomarRestored = "59250 kHz, threshold 3, diagnostic off";
    const QString radioRestored = "88300 kHz, threshold 3, diagnostic off, volume 10";
    const QString done
        = Header + "Модуль 0: восстановление завершено\nМодуль 4: восстановление завершено\n";
    const QString control = "неверное значение контрольного канала (строка 17)";

    QTest::newRow("a backup") << csv(csvLines()) << true << done << vomarRestored << radioRestored
                              << 3;
    QTest::newRow("CR LF line ends") << csv(csvLines()).replace("\n", "\r\n") << true << done
                                     << vomarRestored << radioRestored << 3;
    QTest::newRow("UTF-8 byte order mark")
        << "\xEF\xBB\xBF" + csv(csvLines()) << true << done << vomarRestored << radioRestored << 3;
    QTest::newRow("further fields are ignored") << csvWith(1, "59.25;0;comment;more") << true
                                                << done << vomarRestored << radioRestored << 3;
    QTest::newRow("any non-zero diagnostic is on")
        << csvWith(5, "88.30;-2;") << true << done << vomarRestored
        << "88300 kHz, threshold 3, diagnostic on, volume 10" << 3;
    QTest::newRow("no line 17") << csvWithout(17) << false << control << vomar << radio << 0;
    QTest::newRow("empty line 17") << csvWith(17, "") << false << control << vomar << radio << 0;
    // A short file is named as short, never by the control module's line it does not have.
    QTest::newRow("file ends after ten lines")
        << csvWithout(11) << false << "файл неполон: в нем 10 из 17 строк" << vomar << radio << 0;
    QTest::newRow("file ends after eight lines")
        << csvWithout(9) << false << "файл неполон: в нем 8 из 17 строк" << vomar << radio << 0;
    QTest::newRow("file ends after sixteen lines: no line 17")
        << csvWithout(17) << false << control << vomar << radio << 0;
    QTest::newRow("empty file") << QByteArray() << false << "файл неполон: в нем 0 из 17 строк"
                                << vomar << radio << 0;
    QTest::newRow("control module 16")
        << csvWith(17, "16;;") << false << control << vomar << radio << 0;
    QTest::newRow("control module x")
        << csvWith(17, "x;;") << false << control << vomar << radio << 0;
    QTest::newRow("183.25;yes; on line 3")
        << csvWith(3, "183.25;yes;") << false
        << "неверное значение диагностики (2-ой столбец, 3 строка)" << vomar << radio << 0;
    QTest::newRow("one field on line 2")
        << csvWith(2, "183.25") << false << "нарушена разметка файла (строка 2)" << vomar << radio
        << 0;
    QTest::newRow("empty line 9") << csvWith(9, "") << false << "нарушена разметка файла (строка 9)"
                                  << vomar << radio << 0;
    QTest::newRow("frequency not a number on line 7")
        << csvWith(7, "abc;1;") << false << "неверное значение частоты (1-ый столбец, 7 строка)"
        << vomar << radio << 0;
    // A Vomar takes 183.25 MHz but a Vomar-R doesn't. The slot keeps 101700 kHz, its diagnostic is
    // still switched off, and the control module still changes to 3.
    QTest::newRow("Vomar-R slot with 183.25: invalid frequency, diagnostic still applied")
        << csvWith(5, "183.25;0;") << true
        << Header
            + "Модуль 0: восстановление завершено\nМодуль 4: неверное значение частоты\n"
              "Модуль 4: восстановлен не полностью\n"
        << vomarRestored << "101700 kHz, threshold 3, diagnostic off, volume 10" << 3;
    QTest::newRow("100.10 gives 100100 kHz")
        << csvWith(5, "100.10;0;") << true << done << vomarRestored
        << "100100 kHz, threshold 3, diagnostic off, volume 10" << 3;
    // Numbers that no rounding to an integer can take are invalid frequencies.
    for (const char *number : {"nan", "inf", "-inf", "1e300", "4295015.296", "-0.5"})
        QTest::addRow("frequency %s", number)
            << csvWith(1, QStringLiteral("%1;0;").arg(number)) << true
            << Header
                + "Модуль 0: неверное значение частоты\nМодуль 0: восстановлен не полностью\n"
                  "Модуль 4: восстановление завершено\n"
            << "49750 kHz, threshold 3, diagnostic off" << radioRestored << 3;

    // Reading stays bounded whatever the file holds.
    QTest::newRow("a huge first line")
        << QByteArray(8 * 1024 * 1024, '1') << false << "нарушена разметка файла (строка 1)"
        << vomar << radio << 0;
    // The first two fields are valid on their own, so the length of the line has to be what
    // refuses it.
    QTest::newRow("a huge line after valid fields")
        << csvWith(2, "59.25;0;" + QString(8 * 1024 * 1024, 'x')) << false
        << "нарушена разметка файла (строка 2)" << vomar << radio << 0;
    // Three characters longer than MaxLineLength. An overlong control line gets the control module
    // message and not the markup message of the slot lines.
    QTest::newRow("a huge line 17")
        << csvWith(17, "3;;" + QString(CsvSerializer::MaxLineLength, ';')) << false << control
        << vomar << radio << 0;
    // The explicit length of 20 is needed because the data contains zero bytes, at which a plain C
    // string would end.
    QTest::newRow("a file that is not text")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) << false
        << "нарушена разметка файла (строка 1)" << vomar << radio << 0;
}

void TestSerializers::csvRestore()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, accepted);
    QFETCH(QString, result);
    QFETCH(QString, slot0);
    QFETCH(QString, slot4);
    QFETCH(int, controlModule);

    // The starting values must agree with the texts vomar and radio in csvRestore_data. The
    // control module starts at 0, which the refused rows expect to find again.
    auto device
        = makeDevice(SearchDevice::Tarsel,
                     {{0, ModuleType::Vomar, 49750, 3}, {4, ModuleType::VomarR, 101700, 3}});
    QStringList expected = describe(*device);
    expected[0] = QStringLiteral("0 Vomar: ") + slot0;
    expected[4] = QStringLiteral("4 VomarR: ") + slot4;
    expected.last() = QStringLiteral("control %1").arg(controlModule);
    QString answer;
    QCOMPARE(restored(CsvSerializer(), file, *device, answer), accepted);
    QCOMPARE(answer, result);
    QCOMPARE(describe(*device), expected);
}

void TestSerializers::failedWriteIsReported_data()
{
    QTest::addColumn<bool>("xml");
    QTest::newRow("XML") << true;
    QTest::newRow("CSV") << false;
}

// A device that takes no byte makes write answer false.
void TestSerializers::failedWriteIsReported()
{
    QFETCH(bool, xml);
    const auto device = makeDevice(SearchDevice::TarselX, {{0, ModuleType::VomarX, 183250, 5}});
    // On Linux this device opens normally and fails writes as if the disk were full. Elsewhere the
    // open check below would fail instead.
    QFile full(QStringLiteral("/dev/full"));
    // Without Unbuffered, QFile could hold the few bytes in memory and report success, with the
    // error coming up only at a later flush or close.
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const bool ok
        = xml ? XmlSerializer().write(full, *device) : CsvSerializer().write(full, *device);
    QVERIFY(!ok);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSerializers)
#include "tst_serializers.moc"
