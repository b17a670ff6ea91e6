// tarselctl backup and restore: the model's backup formats, a dry run that shows exactly the
// changed slots and sends nothing, a restore that stores, files and stores refused.

#include "CtlRun.h"
#include "SimulatedChassis.h"
#include "SpecialFile.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

// Command codes looked for in receivedCommands(), to tell whether a run of tarselctl tried to
// change the chassis or only read it.
constexpr quint8 SaveConfig = 2;
constexpr quint8 SetModuleConfig = 6;
constexpr quint8 SetThresholds = 12;

// The tests' expected texts depend on these slots: slot 0 at 175250 kHz appears as 175.25 MHz,
// slot 3 has volume 8, and slot 7 must be occupied for its module line to be printed.
std::unique_ptr<SimulatedChassis> tarselX()
{
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::TarselX);
    setup.serialNumber = 12345;
    setup.slots[0] = SlotSetup::vomarX(175250, 70, 60);
    setup.slots[2] = SlotSetup::vomar(49750, 1);
    setup.slots[3] = SlotSetup::vomarR(101700, 8);
    setup.slots[7] = SlotSetup::vomarX(543250, 70, 60);
    return std::make_unique<SimulatedChassis>(setup);
}

// Slot 1 and the control module are checked in the CSV text, slot 4 in the restore's change lines,
// so a new value here needs new expectations there.
std::unique_ptr<SimulatedChassis> tarsel()
{
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::Tarsel);
    setup.serialNumber = 42;
    setup.slots[1] = SlotSetup::vomar(59250, 2);
    setup.slots[4] = SlotSetup::vomar(175250, 2);
    setup.controlModule = 1;
    return std::make_unique<SimulatedChassis>(setup);
}

// The chassis is named by its slave path as an argument, so no port has to be offered for
// searching. Extra options such as --dry-run go after the file.
CtlResult ctl(const QString &command, SimulatedChassis &chassis, const QString &file,
              const QStringList &more = {})
{
    return runCtl(onlyPorts({}) << command << chassis.slavePath() << file << more);
}

// Keeps only the lines that name a change in a slot or in the control module. Progress lines,
// which begin with "Модуль", drop out, so a test can compare the list of changes as a whole.
QStringList slotLines(const QStringList &lines)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("Слот "))
            || line.startsWith(QStringLiteral("Управляющий")))
            found << line;
    return found;
}

} // namespace

// Each test builds its own simulated chassis and temporary folder and runs the real program
// against them, so the tests do not depend on their order. A function with the suffix _data
// supplies the rows for the test of the same name.
class TestCtlBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tarselXBackupRestoredWithDryRunThenStored();
    void tarselBackupIsCsv();
    void unchangedChassisHasNothingToChange();
    void frequenciesRestoredExactly_data();
    void frequenciesRestoredExactly();
    void rejectedFiles_data();
    void rejectedFiles();
    void storeRefusedByTheChassis();
    void backupTargetNotARegularFile_data();
    void backupTargetNotARegularFile();
};

// Takes one backup through its whole life: write it, change the chassis, preview the restore, then
// restore. The order matters, as the preview must find the changed values still in place and leave
// them for the real restore to correct.
void TestCtlBackup::tarselXBackupRestoredWithDryRunThenStored()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("backup.xml"));
    auto x = tarselX();

    CtlResult result = ctl(QStringLiteral("backup"), *x, path);
    QCOMPARE(result.exitCode, 0);
    // Said as a file written, and where: not to be taken for a store in the chassis.
    QCOMPARE(result.outLines(),
             QStringList {QStringLiteral("Настройки устройства записаны в файл ") + path});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QVERIFY(xml.contains("<config>"));
    // The id is the slot number counted from 0: this is the Vomar-R of slots[3].
    QVERIFY(xml.contains("<module id=\"3\" type=\"VomarR\">"));
    // 175250 kHz in MHz, without a trailing zero.
    QVERIFY(xml.contains("<frequency>175.25</frequency>"));

    // The chassis drifts away from the backup in two slots.
    SlotSetup changed = SlotSetup::vomarX(191250, 70, 60);
    // Two different kinds of setting are changed, a frequency here and a volume in slot 3, while
    // slots 2 and 7 stay as saved and must not be listed below.
    x->setSlot(0, changed);
    x->setSlot(3, SlotSetup::vomarR(101700, 12));
    // Forgets the commands of the backup run, so the checks after the dry run see that run's
    // commands alone.
    x->clearReceived();

    result = ctl(QStringLiteral("restore"), *x, path, {QStringLiteral("--dry-run")});
    QCOMPARE(result.exitCode, 0);
    // What a restore would do, not what was done: nothing was.
    QVERIFY2(result.out.contains(QStringLiteral("Модуль 7: будет восстановлен")),
             qPrintable(result.out));
    QVERIFY2(result.out.contains(QStringLiteral("в устройство ничего не отправлено")),
             qPrintable(result.out));
    QVERIFY2(!result.out.contains(QStringLiteral("восстановление завершено")),
             qPrintable(result.out));
    // Each line reads from the chassis' present value to the one in the file: slot 0 was moved to
    // 191250 kHz and the backup holds 175250.
    QCOMPARE(slotLines(result.outLines()),
             (QStringList {QStringLiteral("Слот 0 (Vomar-X): Частота, МГц: 191.25 -> 175.25"),
                           QStringLiteral("Слот 3 (Vomar-R): Громкость: 12 -> 8")}));
    // A dry run sends nothing that changes the chassis.
    const QList<quint8> dryCommands = x->receivedCommands();
    QVERIFY(!dryCommands.contains(SaveConfig));
    QVERIFY(!dryCommands.contains(SetModuleConfig));
    QVERIFY(!dryCommands.contains(SetThresholds));
    // The changed frequency is still there, which shows by value, and not only by command codes,
    // that the preview left the slot alone.
    QCOMPARE(x->slot(0).frequency, quint32(191250));

    result = ctl(QStringLiteral("restore"), *x, path);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(QStringLiteral("Модуль 0: восстановление завершено")),
             qPrintable(result.out));
    // Asks for the stored slot, not the current one read above: a restore has to end in a store.
    QCOMPARE(x->storedSlot(0).frequency, quint32(175250));
    // The volume shares the options word with other bits, so it is masked out before comparing; 12
    // has gone back to 8.
    QCOMPARE(x->storedSlot(3).options & Sim::Option::VolumeMask, 8);
    // The list was not cleared after the dry run, but it held no SaveConfig then, so this one
    // comes from the restore.
    QVERIFY(x->receivedCommands().contains(SaveConfig));
}

void TestCtlBackup::tarselBackupIsCsv()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("backup.csv"));
    auto t = tarsel();
    QCOMPARE(ctl(QStringLiteral("backup"), *t, path).exitCode, 0);
    QFile file(path);
    // Text mode turns CR LF into LF, so the comparisons below hold for either line ending.
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The line index equals the slot number, with no heading line before slot 0: index 1 is slot 1
    // at 59250 kHz.
    QCOMPARE(lines.at(1), QByteArray("59.25;1;"));
    // Slots 0 to 15 take the first sixteen lines, so index 16 is the line after them; its 1
    // matches controlModule in tarsel().
    QCOMPARE(lines.at(16), QByteArray("1;;"));

    // Only the frequency differs from the backup; the second argument stays 2, so exactly one
    // change line is expected.
    t->setSlot(4, SlotSetup::vomar(183250, 2));
    const CtlResult result
        = ctl(QStringLiteral("restore"), *t, path, {QStringLiteral("--dry-run")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(slotLines(result.outLines()),
             QStringList {QStringLiteral("Слот 4 (Vomar): Частота, МГц: 183.25 -> 175.25")});
    QVERIFY(!t->receivedCommands().contains(SaveConfig));
}

void TestCtlBackup::unchangedChassisHasNothingToChange()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("backup.xml"));
    auto x = tarselX();
    QCOMPARE(ctl(QStringLiteral("backup"), *x, path).exitCode, 0);
    const CtlResult result
        = ctl(QStringLiteral("restore"), *x, path, {QStringLiteral("--dry-run")});
    QCOMPARE(result.exitCode, 0);
    // Checked both ways: no change line may appear, and the program must also say that there are
    // none, so a run that printed nothing would not pass.
    QVERIFY(slotLines(result.outLines()).isEmpty());
    QVERIFY2(result.out.contains(QStringLiteral("Изменений нет")), qPrintable(result.out));
}

void TestCtlBackup::frequenciesRestoredExactly_data()
{
    QTest::addColumn<bool>("xml");
    QTest::addColumn<quint32>("saved"); // kHz when the backup is written
    QTest::addColumn<quint32>("drifted"); // kHz before the restore
    QTest::addColumn<QString>("change"); // the dry run's line
    // The two frequencies are 5 kHz apart and differ only in the third decimal of a MHz value, so
    // a file or comparison limited to two decimals would lose the change.
    QTest::newRow("XML: 175255 kHz comes back")
        << true << 175255u << 175250u
        << QStringLiteral("Слот 0 (Vomar-X): Частота, МГц: 175.25 -> 175.255");
    // The same pair the other way round: the shorter number in the file must still count as
    // different from 175.255.
    QTest::newRow("XML: 175250 kHz over 175255 kHz is a change")
        << true << 175250u << 175255u
        << QStringLiteral("Слот 0 (Vomar-X): Частота, МГц: 175.255 -> 175.25");
    // The smallest step, 1 kHz.
    QTest::newRow("XML: 49751 kHz comes back")
        << true << 49751u << 49750u
        << QStringLiteral("Слот 0 (Vomar-X): Частота, МГц: 49.75 -> 49.751");
    // A Tarsel carries frequencies in 10 kHz steps: its CSV backups stay on that grid.
    QTest::newRow("CSV: 175250 kHz over 183250 kHz")
        << false << 175250u << 183250u
        << QStringLiteral("Слот 4 (Vomar): Частота, МГц: 183.25 -> 175.25");
}

// A frequency off the 10 kHz grid is written with the decimals it needs; the dry run names the
// change a restore makes, and the restore stores the saved frequency to the kHz.
void TestCtlBackup::frequenciesRestoredExactly()
{
    QFETCH(bool, xml);
    QFETCH(quint32, saved);
    QFETCH(quint32, drifted);
    QFETCH(QString, change);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(xml ? QStringLiteral("backup.xml") : QStringLiteral("b.csv"));
    auto chassis = xml ? tarselX() : tarsel();
    // These are the slots that the rows' change texts name: a Vomar-X in slot 0, or a Vomar in
    // slot 4.
    const int slot = xml ? 0 : 4;
    // Saved and drifted modules are built alike except for the frequency, so no other setting can
    // add a change line.
    const auto module = [xml](quint32 kHz) {
        return xml ? SlotSetup::vomarX(kHz, 70, 60) : SlotSetup::vomar(kHz, 2);
    };
    chassis->setSlot(slot, module(saved));
    QCOMPARE(ctl(QStringLiteral("backup"), *chassis, path).exitCode, 0);

    // The chassis still holds what was saved, so a frequency rounded on its way into or out of the
    // file would show up here as a change.
    CtlResult result
        = ctl(QStringLiteral("restore"), *chassis, path, {QStringLiteral("--dry-run")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(QStringLiteral("Изменений нет")), qPrintable(result.out));

    chassis->setSlot(slot, module(drifted));
    result = ctl(QStringLiteral("restore"), *chassis, path, {QStringLiteral("--dry-run")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(slotLines(result.outLines()), QStringList {change});

    result = ctl(QStringLiteral("restore"), *chassis, path);
    QCOMPARE(result.exitCode, 0);
    // The real restore must report the same line as its preview, which also shows that the dry run
    // did not already apply it.
    QCOMPARE(slotLines(result.outLines()), QStringList {change});
    QCOMPARE(chassis->storedSlot(slot).frequency, saved);
}

void TestCtlBackup::rejectedFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("restore of a file that is not a backup")
        << QStringLiteral("restore") << QStringLiteral("notes.xml")
        << QByteArray("just some text\n") << QStringLiteral("Во время чтения файла настроек");
    // Empty content means that the test writes no file, so this name really is missing.
    QTest::newRow("restore of a missing file")
        << QStringLiteral("restore") << QStringLiteral("missing.xml") << QByteArray()
        << QStringLiteral("Не удалось открыть файл для чтения настроек");
    // An empty file name makes the path that of the temporary folder itself.
    QTest::newRow("restore of a folder") << QStringLiteral("restore") << QString() << QByteArray()
                                         << QStringLiteral("— папка, а не файл резервной копии");
    QTest::newRow("backup into a missing folder")
        << QStringLiteral("backup") << QStringLiteral("no-such-folder/backup.xml") << QByteArray()
        << QStringLiteral("Не удалось открыть файл для записи настроек");
}

void TestCtlBackup::rejectedFiles()
{
    QFETCH(QString, command);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    // The file is closed at the end of this block, so its content is on disk before tarselctl
    // opens it.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    auto x = tarselX();
    const CtlResult result = ctl(command, *x, path);
    // 6 is the exit code expected for trouble with the file, on reading and on writing alike; a
    // refusal by the chassis gives 5.
    QCOMPARE(result.exitCode, 6);
    // The message belongs on the error stream, and standard output stays empty so that a script
    // does not take anything there for a result.
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY(!x->receivedCommands().contains(SaveConfig));
}

void TestCtlBackup::storeRefusedByTheChassis()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("backup.xml"));
    auto x = tarselX();
    QCOMPARE(ctl(QStringLiteral("backup"), *x, path).exitCode, 0);
    // Set after the backup has succeeded, so only the restore meets the forced status.
    x->forceConfigStatus(2, -1);
    const CtlResult result = ctl(QStringLiteral("restore"), *x, path);
    // The file is a valid backup here, so the code must be the one for a refusing chassis and not
    // the 6 of a bad file.
    QCOMPARE(result.exitCode, 5);
    QVERIFY2(result.err.contains(QStringLiteral("не соответсвуют допустимым")),
             qPrintable(result.err));
}

void TestCtlBackup::backupTargetNotARegularFile_data()
{
    addSpecialFileRows();
}

// The window's rule: a target that is not a regular file is refused and stays what it was.
void TestCtlBackup::backupTargetNotARegularFile()
{
    QFETCH(SpecialFile, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("backup.xml"));
    QString why;
    // Making a device node needs rights that an ordinary user often lacks, so such a row is
    // skipped with the system's reason instead of failing.
    if (!makeSpecialFile(kind, path, &why))
        QSKIP(qPrintable(why));
    auto x = tarselX();
    const CtlResult result = ctl(QStringLiteral("backup"), *x, path);
    QCOMPARE(result.exitCode, 6);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(QStringLiteral("«%1» не является обычным файлом").arg(path)),
             qPrintable(result.err));
    // An error message alone is not enough: the pipe, node or link must not have been replaced by
    // a regular file. For a link, both the link and the kind of its target are checked.
    QVERIFY(isSpecialFile(kind, path));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCtlBackup)
#include "tst_ctlbackup.moc"
