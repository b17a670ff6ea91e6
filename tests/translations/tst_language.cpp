// The choice of the language and what installing it does: Qt's own texts (file dialog, standard
// buttons, context menus) follow the program's language, and English brings the program's
// translation.
#include "Language.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <memory>

namespace {

// One Cyrillic letter is enough, so a text that mixes in Latin names still counts as Russian. An
// empty text does not count.
bool hasCyrillic(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return cyrillic.match(text).hasMatch();
}

// Knows two languages only: whatever is not "ru" gives "ru".
QString other(const QString &language)
{
    return language == QLatin1String("ru") ? QStringLiteral("en") : QStringLiteral("ru");
}

// Every text a person reads on a non-native file dialog: its labels and its buttons.
QStringList fileDialogTexts(QFileDialog &dialog)
{
    // The children are found by the object names Qt gives them inside its own dialog, so the
    // caller must have set DontUseNativeDialog first. A name that is not found is left out
    // silently, and callers that depend on the texts have to check their number.
    QStringList texts;
    for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
        if (auto *label = dialog.findChild<QLabel *>(QLatin1String(name)))
            texts << label->text();
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
        for (QAbstractButton *button : buttons->buttons())
            texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

// Collects what a line edit offers on a right click, with the mnemonic marks removed.
QStringList contextMenuTexts()
{
    QLineEdit edit(QStringLiteral("text"));
    // The caller owns the menu, which is also a child of the line edit. Being declared after edit,
    // it is destroyed first; the other way round it would be deleted twice.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().remove(QLatin1Char('&'));
    return texts;
}

// A new box is made on each call, so its buttons take their words from the translators installed
// at that moment.
QStringList messageBoxButtonTexts()
{
    // Russian keeps "OK" as it is: the buttons checked are those it words.
    QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Save
                        | QMessageBox::Discard);
    QStringList texts;
    for (QAbstractButton *button : box.buttons())
        texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

} // namespace

// The installed translators belong to the application object and outlast a single test, so each
// test that depends on a language installs it itself.
class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row, failed ones included, so the next one
    // starts in Russian.
    void cleanup() { Language::install(QStringLiteral("ru"), qApp); }

    void optionIn_data();
    void optionIn();
    void choose_data();
    void choose();
    void russianQtTexts();
    void englishTexts();
    void laterChoiceReplacesEarlier();
};

// The value may follow as the next argument or after "=", with one dash or two. The search leaves
// out the first argument, the program's name, and stops at "--". A missing option and an option
// without a value both give an empty string.
void TestLanguage::optionIn_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("separate") << QStringList {"prog", "--port", "x", "--language", "en"} << "en";
    QTest::newRow("joined") << QStringList {"prog", "list", "--language=ru"} << "ru";
    QTest::newRow("single dash") << QStringList {"prog", "-language", "en"} << "en";
    QTest::newRow("absent") << QStringList {"prog", "--port", "en"} << "";
    QTest::newRow("no value") << QStringList {"prog", "--language"} << "";
    QTest::newRow("after --") << QStringList {"prog", "--", "--language", "en"} << "";
    QTest::newRow("program name") << QStringList {"--language", "en"} << "";
}

void TestLanguage::optionIn()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(Language::optionIn(arguments), expected);
}

// The order tested is option, settings file, system; a language that is not known is passed over
// in favour of the next source.
void TestLanguage::choose_data()
{
    // "system" stands for the system's language, "other" for the other one: a settings file
    // that names a language is seen to win over the system only when it names the other.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("expected");
    // Of these two rows at least one asks for a language other than the system's, so an option
    // that is ignored cannot pass both.
    QTest::newRow("option over settings") << "en" << QByteArray("[General]\nlanguage=ru\n") << "en";
    QTest::newRow("option ru over settings") << "ru" << QByteArray("language=en\n") << "ru";
    QTest::newRow("settings over system") << "" << QByteArray("language=other\n") << "other";
    // Spaces around the value and capital letters must not matter.
    QTest::newRow("settings as typed") << "" << QByteArray("language = OTHER \n") << "other";
    QTest::newRow("unknown in settings") << "" << QByteArray("language=de\n") << "system";
    QTest::newRow("empty settings") << "" << QByteArray() << "system";
    // "-" is a mark for the test itself: no file is written, as opposed to the empty file in the
    // row above.
    QTest::newRow("no settings file") << "" << QByteArray("-") << "system";
    QTest::newRow("unknown option") << "fr" << QByteArray("language=other\n") << "other";
    // A key under another section is not the program's language, while a key ahead of any section
    // counts like one under [General].
    QTest::newRow("other section") << "" << QByteArray("[ports]\nlanguage=other\n") << "system";
}

void TestLanguage::choose()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, settings);
    QFETCH(QString, expected);
    const QString system = Language::ofSystem();
    // The placeholders work only if the system's language is one of the two known ones.
    QVERIFY(Language::known().contains(system));
    // On a Russian system "OTHER" becomes "EN", "other" becomes "en" and "system" becomes "ru".
    // The replacement is case-sensitive, so the two spellings do not disturb each other.
    settings.replace("OTHER", other(system).toUpper().toLatin1());
    settings.replace("other", other(system).toLatin1());
    expected.replace(QLatin1String("other"), other(system));
    expected.replace(QLatin1String("system"), system);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString path = scratch.filePath(QStringLiteral("settings.ini"));
    if (settings != "-") {
        // The file closes at the end of this block, so its text is on disk before choose reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    QCOMPARE(Language::choose(option, path), expected);
}

void TestLanguage::russianQtTexts()
{
    QVERIFY2(Language::install(QStringLiteral("ru"), qApp), "Qt's Russian translation not found");
    QCOMPARE(Language::current(), QStringLiteral("ru"));

    const QStringList buttons = messageBoxButtonTexts();
    // Five buttons were asked for; without this check an empty list would pass the loop below.
    QCOMPARE(buttons.size(), 5);
    for (const QString &text : buttons)
        QVERIFY2(hasCyrillic(text), qPrintable(text));
    // Cyrillic letters alone would not show a wrong word, so two buttons are checked literally.
    QVERIFY(buttons.contains(QStringLiteral("Да")));
    QVERIFY(buttons.contains(QStringLiteral("Нет")));

    // Qt's own dialog, as the backup, restore and firmware flows show it where the platform
    // has none.
    QFileDialog dialog(nullptr, QStringLiteral("Выберите файл"), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("XML (*.xml)"));
    const QStringList texts = fileDialogTexts(dialog);
    // Three labels and at least two buttons: fewer would mean that a child was not found by its
    // name.
    QVERIFY2(texts.size() >= 5, qPrintable(texts.join(QLatin1String(" | "))));
    for (const QString &text : texts)
        QVERIFY2(hasCyrillic(text), qPrintable(texts.join(QLatin1String(" | "))));

    const QStringList menu = contextMenuTexts();
    QVERIFY(!menu.isEmpty());
    for (const QString &text : menu)
        QVERIFY2(hasCyrillic(text), qPrintable(menu.join(QLatin1String(" | "))));

    // The program's own texts stay as written.
    QCOMPARE(QCoreApplication::translate("MainWindow", "Ведется поиск подключенных устройств"),
             QStringLiteral("Ведется поиск подключенных устройств"));
}

// Russian is in force when this test starts, so the English texts show that installing replaces
// it. The program's source texts are Russian, which is why the Russian sentence serves as the key
// for the English one.
void TestLanguage::englishTexts()
{
    QVERIFY(Language::install(QStringLiteral("en"), qApp));
    QCOMPARE(Language::current(), QStringLiteral("en"));
    QCOMPARE(QCoreApplication::translate("MainWindow", "Ведется поиск подключенных устройств"),
             QStringLiteral("Searching for connected chassis"));
    for (const QString &text : messageBoxButtonTexts())
        QVERIFY2(!hasCyrillic(text), qPrintable(text));
    QFileDialog dialog(nullptr, QStringLiteral("Choose"), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    for (const QString &text : fileDialogTexts(dialog))
        QVERIFY2(!hasCyrillic(text), qPrintable(text));
}

// Qt asks installed translators in turn until one has the text. With Russian the program's own
// texts have no translation, so an English translator left behind would still answer here. The way
// back to English checks that the Russian Qt texts leave as well.
void TestLanguage::laterChoiceReplacesEarlier()
{
    QVERIFY(Language::install(QStringLiteral("en"), qApp));
    QVERIFY(Language::install(QStringLiteral("ru"), qApp));
    QCOMPARE(QCoreApplication::translate("MainWindow", "Ведется поиск подключенных устройств"),
             QStringLiteral("Ведется поиск подключенных устройств"));
    QVERIFY(messageBoxButtonTexts().contains(QStringLiteral("Да")));
    QVERIFY(Language::install(QStringLiteral("en"), qApp));
    QVERIFY(messageBoxButtonTexts().contains(QStringLiteral("Yes")));
}

// Widgets are created, so a full QApplication is needed.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
