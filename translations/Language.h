#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class QCoreApplication;

// The language the program speaks to people: Russian (the texts as written in the code) or
// English (the program's translation). Both programs choose it the same way: `--language ru|en`,
// else the key "language" of "settings.ini" in the working directory, else the system's language
// (Russian for ru*, English for anything else). Files, logs, JSON and metrics that other programs
// read are the same in every language.
namespace Language {

// "ru" and "en".
QStringList known();
// The value of `--language NAME` or `--language=NAME` among the process arguments; empty when the
// option is absent.
QString optionIn(const QStringList &arguments);
// The language to speak: `option` when given (already checked by the command line), else the
// settings file's "language" when it names a known language, else the system's.
QString choose(const QString &option, const QString &settingsFile);
// The system's language as the program takes it: "ru" for a Russian user interface language,
// "en" for any other.
QString ofSystem();
// Installs the translations of `language` into the application: Qt's own texts (file dialogs,
// standard buttons, context menus, Qt's error texts) and, for English, the program's. The
// translators are owned by `application`. Returns false when Qt's translation for the language is
// not found (the program then shows Qt's texts in English).
bool install(const QString &language, QCoreApplication *application);
// The language installed last, "ru" before any.
QString current();

} // namespace Language
