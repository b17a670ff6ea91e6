/*
 * Checks which paths a backup may be written to and how a chosen name gets its suffix. The target
 * tests put something real at a path in a temporary folder and compare what
 * BackupTarget::refusal() returns: an empty string for a usable target, the full message for a
 * refused one. The suffix tests work on strings alone and touch no file.
 */
#include "BackupTarget.h"
#include "SpecialFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// The message is compared whole, so a change of its wording in BackupTarget has to be made here
// too. The path is shown with the platform's separators.
QString refusalOf(const QString &path)
{
    return QStringLiteral("«%1» не является обычным файлом (это устройство, канал или папка). "
                          "Резервная копия записывается только в новый или обычный файл.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

class TestBackupTarget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writableTargets_data();
    void writableTargets();
    void refusedTargets_data();
    void refusedTargets();
    void folderRefused();
    void suffixAdded_data();
    void suffixAdded();
};

void TestBackupTarget::writableTargets_data()
{
    QTest::addColumn<QString>("made"); // what is at the path before the backup
    QTest::newRow("new file") << "nothing";
    QTest::newRow("regular file") << "file";
    QTest::newRow("link to a regular file") << "link";
}

void TestBackupTarget::writableTargets()
{
    QFETCH(QString, made);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("backup.xml"));
    const QString old = dir.filePath(QStringLiteral("old.xml"));
    // In the "file" row this creates the target itself. Otherwise it creates old.xml, which the
    // "link" row points at and the "nothing" row leaves unused.
    QFile file(made == QLatin1String("file") ? path : old);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    if (made == QLatin1String("link"))
        QVERIFY(QFile::link(old, path));
    // Makes sure that the row really tests a path where nothing exists.
    if (made == QLatin1String("nothing"))
        QVERIFY(!QFile::exists(path));
    QCOMPARE(BackupTarget::refusal(path), QString());
}

void TestBackupTarget::refusedTargets_data()
{
    // The rows come from the shared helper and must fill the "kind" column that refusedTargets()
    // fetches.
    addSpecialFileRows();
}

void TestBackupTarget::refusedTargets()
{
    QFETCH(SpecialFile, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("backup.xml"));
    QString why;
    // A kind that cannot be made on this system skips its row with the reason instead of failing
    // it.
    if (!makeSpecialFile(kind, path, &why))
        QSKIP(qPrintable(why));
    QCOMPARE(BackupTarget::refusal(path), refusalOf(path));
}

void TestBackupTarget::folderRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder carries the backup's own suffix, so the name alone cannot tell it from a file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("backup.xml")));
    const QString path = dir.filePath(QStringLiteral("backup.xml"));
    QCOMPARE(BackupTarget::refusal(path), refusalOf(path));
}

void TestBackupTarget::suffixAdded_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no suffix") << "/srv/night/backup"
                               << "/srv/night/backup.xml";
    QTest::newRow("a dot in the folder only") << "/srv/v1.2/backup"
                                              << "/srv/v1.2/backup.xml";
    QTest::newRow("the format's suffix") << "/srv/backup.xml"
                                         << "/srv/backup.xml";
    QTest::newRow("the format's suffix in capitals") << "/srv/BACKUP.XML"
                                                     << "/srv/BACKUP.XML";
    // The part after the last dot, "2027", is not the format's suffix: xml is appended and the
    // date kept whole.
    QTest::newRow("a dated name") << QStringLiteral("/srv/копия 03.01.2027")
                                  << QStringLiteral("/srv/копия 03.01.2027.xml");
    QTest::newRow("another suffix") << "/srv/backup.bak"
                                    << "/srv/backup.bak.xml";
    // The name ends in the right letters, but the dot has to be there for them to count as the
    // suffix.
    QTest::newRow("the suffix without its dot") << "/srv/backupxml"
                                                << "/srv/backupxml.xml";
    QTest::newRow("a folder named like the format") << "/srv/old.xml/backup"
                                                    << "/srv/old.xml/backup.xml";
    // An empty path stays empty; adding the suffix would turn it into a file called ".xml".
    QTest::newRow("nothing chosen") << QString() << QString();
}

void TestBackupTarget::suffixAdded()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(BackupTarget::withSuffix(path, QStringLiteral("xml")), expected);
}

QTEST_GUILESS_MAIN(TestBackupTarget)
#include "tst_backuptarget.moc"
