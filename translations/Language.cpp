#include "Language.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTranslator>
#include <utility>

// The program's English translation, compiled into this library.
static void initTranslationResource()
{
    Q_INIT_RESOURCE(translations);
}

namespace {

const QString Russian = QStringLiteral("ru");
const QString English = QStringLiteral("en");

QString installed = Russian;
// The translators of the language installed last: a later choice replaces them.
QList<QPointer<QTranslator>> translators;

// Where Qt's own translations are: Qt's installation (Debian's packages), or a "translations"
// folder beside the program (a Windows installation).
QStringList qtTranslationFolders()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    const QString qtFolder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
    return {qtFolder,
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
}

bool loadInto(QCoreApplication *application, const QString &file, const QStringList &folders)
{
    for (const QString &folder : folders) {
        auto translator = new QTranslator(application);
        if (translator->load(file, folder)) {
            QCoreApplication::installTranslator(translator);
            translators << translator;
            return true;
        }
        delete translator;
    }
    return false;
}

} // namespace

namespace Language {

QStringList known()
{
    return {Russian, English};
}

QString optionIn(const QStringList &arguments)
{
    const QString name = QStringLiteral("--language");
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        if ((argument == name || argument == QLatin1String("-language"))
            && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (argument.startsWith(name + QLatin1Char('=')))
            return argument.mid(name.size() + 1);
    }
    return QString();
}

QString ofSystem()
{
    // The user interface languages first (LANGUAGE, LC_MESSAGES, the desktop's choice on
    // Windows), then the locale's name.
    const QLocale system = QLocale::system();
    const QStringList languages = system.uiLanguages();
    const QString first = languages.isEmpty() ? system.name() : languages.constFirst();
    return first.startsWith(Russian, Qt::CaseInsensitive) ? Russian : English;
}

QString choose(const QString &option, const QString &settingsFile)
{
    if (known().contains(option))
        return option;
    const QString stored = QSettings(settingsFile, QSettings::IniFormat)
                               .value(QStringLiteral("language"))
                               .toString()
                               .trimmed()
                               .toLower();
    if (known().contains(stored))
        return stored;
    return ofSystem();
}

bool install(const QString &language, QCoreApplication *application)
{
    initTranslationResource();
    for (const QPointer<QTranslator> &translator : std::as_const(translators))
        delete translator.data();
    translators.clear();
    installed = language;
    // The program's own texts are written in Russian: only English needs its translation.
    if (language == English)
        loadInto(application, QStringLiteral("tarsel_en"), {QStringLiteral(":/translations")});
    const QString suffix = QLatin1Char('_') + language;
    // Qt's base texts: qtbase_xx in Qt's installation, qt_xx where windeployqt joined Qt's
    // catalogs into one.
    const bool qtFound
        = loadInto(application, QStringLiteral("qtbase") + suffix, qtTranslationFolders())
        || loadInto(application, QStringLiteral("qt") + suffix, qtTranslationFolders());
    // The serial port module's own error texts; absent in some installations.
    loadInto(application, QStringLiteral("qtserialport") + suffix, qtTranslationFolders());
    // English is Qt's own language: nothing of Qt's to load.
    return qtFound || language == English;
}

QString current()
{
    return installed;
}

} // namespace Language
