#include "PortCatalog.h"
#include "PseudoTerminal.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// One device under several names is offered once, under the first of them.
class TestPortCatalog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachDeviceOnce_data();
    void eachDeviceOnce();
};

void TestPortCatalog::eachDeviceOnce_data()
{
    // Names: "A" and "B" stand for two pseudo-terminals; "linkA" and "linkB" for links to them in
    // a temporary folder, "linkToLinkA" for a link to linkA, "A//" for A's path written another
    // way, "missing" for a path that leads nowhere; anything with "://" is a network address.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("two devices stay two") << QStringList {"A", "B"} << QStringList {"A", "B"};
    QTest::newRow("a link beside its device")
        << QStringList {"A", "linkA", "B"} << QStringList {"A", "B"};
    QTest::newRow("the link listed first stands for the device")
        << QStringList {"linkA", "A"} << QStringList {"linkA"};
    QTest::newRow("a link given twice") << QStringList {"linkB", "linkB"} << QStringList {"linkB"};
    QTest::newRow("a link to a link") << QStringList {"A", "linkToLinkA"} << QStringList {"A"};
    QTest::newRow("a path written another way") << QStringList {"A", "A//"} << QStringList {"A"};
    QTest::newRow("a missing path given twice")
        << QStringList {"missing", "missing", "A"} << QStringList {"missing", "A"};
    QTest::newRow("network addresses pass unresolved")
        << QStringList {"socket://127.0.0.1:7000", "A", "rfc2217://127.0.0.1:7000",
                        "socket://127.0.0.1:7000"}
        << QStringList {"socket://127.0.0.1:7000", "A", "rfc2217://127.0.0.1:7000"};
    QTest::newRow("a server's port with its host name in another case")
        << QStringList {"socket://Rack1:4001", "socket://rack1:4001", "SOCKET://RACK1:4001"}
        << QStringList {"socket://Rack1:4001"};
}

void TestPortCatalog::eachDeviceOnce()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, offered);
    PseudoTerminal a;
    PseudoTerminal b;
    QVERIFY(a.isValid() && b.isValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QHash<QString, QString> paths {
        {"A", a.slavePath()},
        {"B", b.slavePath()},
        {"A//", a.slavePath().replace(QStringLiteral("/pts/"), QStringLiteral("//pts/./"))},
        {"linkA", dir.filePath("linkA")},
        {"linkB", dir.filePath("linkB")},
        {"linkToLinkA", dir.filePath("linkToLinkA")},
        {"missing", dir.filePath("ttyUSB9")}};
    QVERIFY(QFile::link(a.slavePath(), paths["linkA"]));
    QVERIFY(QFile::link(b.slavePath(), paths["linkB"]));
    QVERIFY(QFile::link(paths["linkA"], paths["linkToLinkA"]));
    const auto pathOf = [&paths](const QString &name) { return paths.value(name, name); };

    QStringList catalogNames;
    for (const QString &name : names)
        catalogNames << pathOf(name);
    QStringList expected;
    for (const QString &name : offered)
        expected << pathOf(name);

    const CatalogPorts devices = PortCatalog::fixed(catalogNames)->devices();
    QStringList got;
    for (const CatalogPort &port : devices)
        got << port.name;
    QCOMPARE(got, expected);
    // Names of one device share its key; a network address is its own.
    QCOMPARE(PortCatalog::deviceOf(paths["linkToLinkA"]), PortCatalog::deviceOf(a.slavePath()));
    QVERIFY(PortCatalog::deviceOf(a.slavePath()) != PortCatalog::deviceOf(b.slavePath()));
    QCOMPARE(PortCatalog::deviceOf(QStringLiteral("socket://127.0.0.1:7000")),
             QStringLiteral("socket://127.0.0.1:7000"));
}

QTEST_GUILESS_MAIN(TestPortCatalog)
#include "tst_portcatalog.moc"
