/*
 * Checks the main window with no ports to search: its texts and layout while nothing is connected,
 * and how its geometry survives from one window to the next through "settings.ini". The file is
 * found by a relative path, so init() and cleanup() move the whole process into a temporary
 * directory and back around each test and each data row. The geometry tests compare with
 * centred(), the place a window takes when no usable geometry is stored.
 */
#include "MainWindow.h"
#include "PortCatalog.h"
#include "StartUp.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabWidget>
#include <memory>

namespace {

// The frame's tests scan no serial port at all.
std::shared_ptr<const PortCatalog> noPorts()
{
    return PortCatalog::fixed({});
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void messagePatternCarriesTimeAndType();
    void emptyStateShowsSearchingText();
    void firstRunIsCentredAndGeometryIsKept();
    void unusableGeometryGivesCentredDefault_data();
    void unusableGeometryGivesCentredDefault();

private:
    QRect centred() const;
    std::unique_ptr<QTemporaryDir> workDir;
    QString previousDir;
};

void TestMainWindow::initTestCase()
{
    StartUp::setIdentity();
}

// Each test runs in a fresh working directory, where the window keeps "settings.ini".
void TestMainWindow::init()
{
    previousDir = QDir::currentPath();
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir->isValid());
    QVERIFY(QDir::setCurrent(workDir->path()));
}

void TestMainWindow::cleanup()
{
    // Leaves the directory before deleting it, since some systems refuse to remove a process's
    // current directory.
    QDir::setCurrent(previousDir);
    workDir.reset();
}

// The default 1280x600 placed in the middle of the primary screen's free area: with 1920x1080 free
// from 0,0 the corner is at 320,240.
QRect TestMainWindow::centred() const
{
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(1280, 600),
                               QGuiApplication::primaryScreen()->availableGeometry());
}

void TestMainWindow::messagePatternCarriesTimeAndType()
{
    StartUp::beforeApplication();
    const QString line
        = qFormatLogMessage(QtWarningMsg, QMessageLogContext(), QStringLiteral("port lost"));
    // \S+ lets no blank into the brackets, so the time stamp has to be a single word.
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^\[\S+\] warning: port lost$)"))
                 .match(line)
                 .hasMatch(),
             qPrintable(line));
    // The pattern holds for the whole process; an empty one brings back Qt's default for the tests
    // that follow.
    qSetMessagePattern(QString());
}

void TestMainWindow::emptyStateShowsSearchingText()
{
    MainWindow window(noPorts());
    // Children of a window that is not shown report isVisible() as false, so the checks below need
    // this first.
    window.show();
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabs"));
    auto *empty = window.findChild<QLabel *>(QStringLiteral("mainWindowEmptyLbl"));
    auto *title = window.findChild<QLabel *>(QStringLiteral("title"));
    auto *version = window.findChild<QLabel *>(QStringLiteral("version"));
    auto *logo = window.findChild<QLabel *>(QStringLiteral("logo"));
    QVERIFY(tabs && empty && title && version && logo);
    QVERIFY(!tabs->isVisible());
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), QStringLiteral("Ведется поиск подключенных устройств"));
    QCOMPARE(title->text(), QStringLiteral("Демодуляторы Tarsel и Tarsel-X"));
    QCOMPARE(version->text(), QStringLiteral("v3.1.4"));
    QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(tabs->tabPosition(), QTabWidget::West);
    QVERIFY(!tabs->usesScrollButtons());
    QCOMPARE(window.windowTitle(), QString());
}

void TestMainWindow::firstRunIsCentredAndGeometryIsKept()
{
    QVERIFY(!QFile::exists(QStringLiteral("settings.ini")));
    // Declared outside the block because it is compared after the first window is gone. That
    // window is destroyed without close(), and its geometry must be in the file by then.
    QRect moved;
    {
        MainWindow window(noPorts());
        QCOMPARE(window.geometry(), centred());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Moves without resizing: a corner at 320,240 goes to 283,263, which differs from the
        // centred default, so the last check cannot pass by falling back to it.
        window.setGeometry(window.geometry().translated(-37, 23));
        moved = window.geometry();
    }
    QSettings stored(QStringLiteral("settings.ini"), QSettings::IniFormat);
    // Keys without a group appear here by their bare name, while the ini file keeps them under
    // [General].
    QCOMPARE(stored.childKeys(), QStringList {QStringLiteral("geometry")});
    QVERIFY(!stored.value(QStringLiteral("geometry")).toByteArray().isEmpty());
    QFile file(QStringLiteral("settings.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("[General]"));

    MainWindow again(noPorts());
    QCOMPARE(again.geometry(), moved);
}

void TestMainWindow::unusableGeometryGivesCentredDefault_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("garbage value") << QByteArray("[General]\ngeometry=not a geometry\n");
    QTest::newRow("empty value") << QByteArray("[General]\ngeometry=\n");
    // @ByteArray(...) is the ini form of a byte array. The doubled backslashes leave the escapes
    // for QSettings to decode, giving four bytes, too few for a saved geometry.
    QTest::newRow("truncated binary")
        << QByteArray("[General]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\n");
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end: 4 bytes and the 8 of " garbage" make 12.
    QTest::newRow("file is not ini") << QByteArray("\x00\x01\x02\xff garbage", 12);
}

void TestMainWindow::unusableGeometryGivesCentredDefault()
{
    QFETCH(QByteArray, contents);
    QFile file(QStringLiteral("settings.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    MainWindow window(noPorts());
    QCOMPARE(window.geometry(), centred());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
