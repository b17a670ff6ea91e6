#include "CommandLine.h"
#include "MainWindow.h"
#include "ProgramTestMain.h"
#include "SettingsView.h"
#include "StartUp.h"

#include <QtCore/QFileInfo>
#include <QtTest/QtTest>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <memory>

// The operator's frequency edit in the window of the Windows build, against the chassis that
// tests/windows/test-windows.sh puts behind a socket:// port. The script, not this process,
// checks at the simulated chassis that the new frequency arrived; this test types it as an
// operator does and keeps the window open until the script has looked.
//   TARSEL_WINE_CHASSIS   the chassis' port, as given to --port
//   TARSEL_WINE_SLOT      the occupied slot whose module page is opened
//   TARSEL_WINE_MHZ       the frequency typed into the page, in MHz
//   TARSEL_WINE_DONE      a file the script makes once it has read the chassis
class TestWineFrequencyEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void typedFrequencyIsTaken();
};

void TestWineFrequencyEdit::initTestCase()
{
    StartUp::setIdentity();
    for (const char *name :
         {"TARSEL_WINE_CHASSIS", "TARSEL_WINE_SLOT", "TARSEL_WINE_MHZ", "TARSEL_WINE_DONE"})
        QVERIFY2(qEnvironmentVariableIsSet(name), name);
}

void TestWineFrequencyEdit::typedFrequencyIsTaken()
{
    const QString port = qEnvironmentVariable("TARSEL_WINE_CHASSIS");
    const int slot = qEnvironmentVariableIntValue("TARSEL_WINE_SLOT");
    const QString mhz = qEnvironmentVariable("TARSEL_WINE_MHZ");
    const QString done = qEnvironmentVariable("TARSEL_WINE_DONE");

    // The window the program opens for this command line.
    CommandLine options;
    QCOMPARE(options.parse({QStringLiteral("tarsel-control"), QStringLiteral("--no-system-ports"),
                            QStringLiteral("--no-notifications"), QStringLiteral("--port"), port}),
             CommandLine::Run);
    std::unique_ptr<MainWindow> window = StartUp::makeWindow(options, {});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabs"));
    QVERIFY(tabs);
    // Wine's sockets and start-up are slow: the chassis is given time to be found and read.
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 1, 60000);
    auto *page = qobject_cast<SettingsView *>(tabs->widget(0));
    QVERIFY(page);
    auto *table = page->findChild<QTableView *>(QStringLiteral("configTable"));
    QVERIFY(table);
    QTRY_VERIFY_WITH_TIMEOUT(table->isEnabled(), 30000);
    QVERIFY(slot < table->model()->rowCount());
    tabs->setCurrentWidget(page);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(slot, 0)).center());
    auto *spin = page->findChild<QDoubleSpinBox *>(QStringLiteral("frequency"));
    QVERIFY2(spin && spin->isVisible(), "the module page did not open");
    QVERIFY(QString::number(spin->value()) != mhz);

    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, mhz);
    QTest::keyClick(spin, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(page->hasUnsavedChanges(), 10000);
    QCOMPARE(spin->value(), mhz.toDouble());

    // The window stays while the script reads the chassis (through another program once this
    // one is gone would need the line: ser2net takes one client).
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(done), 120000);
}

TARSEL_PROGRAM_TEST_MAIN(TestWineFrequencyEdit)

#include "wine_frequencyedit.moc"
