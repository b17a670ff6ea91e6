/*
 * Changes one slot's settings in two phases: each NAME=VALUE is first checked and applied to the
 * module model, then the changed groups are sent to the chassis. Changes carries the result from
 * the first phase to the second: which exchanges are due and which notes to show. The model must
 * be changed before anything is sent, and one refused assignment ends the command before any
 * settings exchange. A successful run prints the slot's row.
 */
#include "SetCommand.h"

#include "CommandLine.h"
#include "ConfigurationExchanges.h"
#include "Console.h"
#include "Module.h"
#include "Session.h"
#include "SlotTexts.h"
#include "TextTable.h"
#include "VomarR.h"
#include "VomarX.h"
#include "WrongChannelName.h"

#include <QtCore/QMetaEnum>
#include <cmath>

namespace {

// Accepts the words in any letter case and with spaces around them. For other text it returns
// false and leaves *on untouched.
bool parseSwitch(const QString &text, bool *on)
{
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("on") || value == QLatin1String("1")
        || value == QLatin1String("true") || value == QStringLiteral("вкл")) {
        *on = true;
        return true;
    }
    if (value == QLatin1String("off") || value == QLatin1String("0")
        || value == QLatin1String("false") || value == QStringLiteral("выкл")) {
        *on = false;
        return true;
    }
    return false;
}

template<typename Enum>
bool parseEnum(const QString &text, Enum *value)
{
    // The enum's key names are the accepted words, so the Enum must be known to Qt's meta-object
    // system with upper-case keys: "bg" is looked up as "BG". *value is written only when a key
    // matches.
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    bool ok = false;
    const int number = meta.keyToValue(text.trimmed().toUpper().toUtf8().constData(), &ok);
    if (ok)
        *value = Enum(number);
    return ok;
}

// What the module's page takes, for the message that refuses a value.
QString frequencyRange(const Module &module)
{
    if (qobject_cast<const VomarR *>(&module))
        return SetCommand::tr("62–74 или 76–108 МГц, шаг 0.01");
    return SetCommand::tr("48–862 МГц, шаг 0.01");
}

QString listed(const QList<int> &values)
{
    QStringList texts;
    for (int value : values)
        texts << QString::number(value);
    return texts.join(QStringLiteral(", "));
}

// Builds a one-row table from the module model; header and cell order must correspond.
QString slotRow(const Module &module)
{
    TextTable table({QCoreApplication::translate("InfoCommand", "Слот"), SlotTexts::typeHeader(),
                     SlotTexts::stateHeader(), SlotTexts::frequencyHeader(),
                     SlotTexts::channelHeader(), SlotTexts::diagnosticHeader()});
    table.addRow({SlotTexts::slotLabel(module.slot()), SlotTexts::type(module),
                  SlotTexts::state(module), SlotTexts::frequency(module),
                  SlotTexts::channel(module), SlotTexts::diagnostic(module)});
    return table.lines().join(QLatin1Char('\n'));
}

} // namespace

ExitCode SetCommand::run(Console &console, const Invocation &invocation, const QStringList &catalog)
{
    bool slotOk = false;
    const int slot = invocation.arguments.at(1).toInt(&slotOk);
    // slotOk is needed besides the range: toInt() gives 0 for text that is no number, and 0 is a
    // valid slot. Checking before Session::open() refuses a bad slot without searching any port.
    if (!slotOk || slot < 0 || slot > 15) {
        console.error(tr("Номер слота должен быть от 0 до 15: %1").arg(invocation.arguments.at(1)));
        return ExitCode::BadUsage;
    }
    auto session = Session::open(invocation.arguments.at(0), catalog, console);
    if (!session)
        return ExitCode::NotFound;
    Device &device = session->device();
    const bool tarselX = device.model() == SearchDevice::TarselX;
    // The module belongs to the session's device, so this reference holds only while session
    // lives.
    Module &module = *device.module(slot);
    if (module.isStub()) {
        console.error(tr("В слоте %1 нет модуля с настройками (%2)").arg(slot).arg(module.name()));
        return ExitCode::BadUsage;
    }
    // Refused before any assignment is applied, because without --store a Tarsel would get no
    // exchange at all: the module configuration below is sent separately only to a Tarsel-X.
    if (!tarselX && !invocation.store) {
        console.error(tr("Tarsel принимает настройки модулей только вместе с сохранением "
                         "конфигурации: добавьте --store"));
        return ExitCode::BadUsage;
    }
    Changes changes;
    QString error;
    // The first two arguments are the target and the slot. Assignments apply in order, so a
    // setting given twice keeps its last value, and the exchanges below still run once.
    for (const QString &assignment : invocation.arguments.mid(2)) {
        if (!apply(module, assignment, tarselX, changes, &error)) {
            console.error(error);
            return ExitCode::BadUsage;
        }
    }

    // Notes go to standard error, which keeps standard output for the resulting row.
    for (const QString &note : changes.notes)
        console.error(note);

    ConfigurationExchanges exchanges(console, *session);
    ExitCode code = ExitCode::Success;
    // Each step runs only if those before it succeeded, and storing comes last so that it follows
    // the changes. A failure therefore skips the store and the row, but does not take back what
    // was already sent.
    if (tarselX && changes.config)
        code = exchanges.sendModuleConfig(slot);
    if (code == ExitCode::Success && changes.threshold)
        code = exchanges.sendThresholdLevels();
    if (code == ExitCode::Success && invocation.store)
        code = exchanges.store();
    if (code == ExitCode::Success)
        console.print(slotRow(module));
    return code;
}

bool SetCommand::apply(Module &module, const QString &assignment, bool tarselX, Changes &changes,
                       QString *error)
{
    // Only the first equals sign splits, so "channel=a=b" has the value "a=b". With no sign at all
    // the index is -1 and both parts hold the whole text; the check below rejects that before
    // either is used.
    const int equals = assignment.indexOf(QLatin1Char('='));
    const QString name = assignment.left(equals).trimmed().toLower();
    const QString value = assignment.mid(equals + 1).trimmed();
    const auto invalid = [&](const QString &allowed) {
        *error = tr("Неверное значение параметра %1: %2 (допустимо: %3)").arg(name, value, allowed);
        return false;
    };
    const auto notForModule = [&] {
        *error = tr("Параметр %1 не относится к модулю %2").arg(name, module.name());
        return false;
    };
    if (equals <= 0) {
        *error = tr("Ожидается ИМЯ=ЗНАЧЕНИЕ: %1").arg(assignment);
        return false;
    }

    // The value is rounded to whole hundredths of a MHz: 100.123 becomes 10012 and adds a note
    // saying 100.12. The tolerance of 1e-6 in the comparison keeps binary floating-point error in
    // an exact two-decimal value from causing a note.
    if (name == QLatin1String("frequency")) {
        bool ok = false;
        // A decimal comma works like a point: "100,5" gives 100.5, then 10050 hundredths. The -1
        // stands for any input that is not a number within 0 to 1e6.
        const double mhz = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        // The page's box holds two decimals (10 kHz steps); the range check keeps "nan", "inf"
        // and huge numbers away from the rounding.
        const long hundredths
            = ok && std::isfinite(mhz) && mhz >= 0 && mhz <= 1e6 ? std::lround(mhz * 100) : -1;
        // Times ten turns hundredths of a MHz into kHz, 10050 into 100500. The upper limit of 1e6
        // MHz gives 1e9, which still fits quint32. The module itself decides whether the frequency
        // is in its range.
        if (hundredths < 0 || !module.setFrequency(quint32(hundredths) * 10)) {
            *error = QCoreApplication::translate("ModuleView", "Частота введена неверно")
                + QStringLiteral(": %1 (%2)").arg(value, frequencyRange(module));
            return false;
        }
        // The chassis keeps 10 kHz steps: a finer value is said to be rounded, not taken silently.
        if (std::abs(mhz * 100 - double(hundredths)) > 1e-6)
            changes.notes << tr("Частота %1 МГц округлена до %2 МГц")
                                 .arg(value, QString::number(double(hundredths) / 100, 'f', 2));
        changes.config = true;
        return true;
    }
    if (name == QLatin1String("channel")) {
        // An empty channel list marks a module that is not set by channel, so the answer is that
        // the parameter does not apply, not that the value is wrong.
        if (module.channels().isEmpty())
            return notForModule();
        // The module reports an unknown channel by throwing; it is caught here so that the user
        // gets the list of valid names.
        try {
            module.setChannel(value);
        } catch (const WrongChannelName &) {
            return invalid(module.channels().join(QStringLiteral(", ")));
        }
        changes.config = true;
        return true;
    }
    if (name == QLatin1String("diagnostic") || name == QLatin1String("diagnostics")) {
        bool on = false;
        if (!parseSwitch(value, &on))
            return invalid(QStringLiteral("on, off"));
        module.setDiagnostic(on);
        changes.config = true;
        return true;
    }
    if (name == QLatin1String("threshold")) {
        // A Tarsel has no threshold exchange.
        if (!tarselX) {
            *error = tr("Tarsel не принимает порог уровня сигнала");
            return false;
        }
        bool ok = false;
        const int index = value.toInt(&ok);
        // The value must be one of the module's own choices. Text that is no number converts to 0,
        // which could be among them, so ok is tested first.
        if (!ok || !module.thresholdLevelChoices().contains(index))
            return invalid(listed(module.thresholdLevelChoices()));
        module.setThresholdLevel(index);
        // This sets its own flag, not config: the threshold travels in a separate exchange, and
        // changing it alone sends no module configuration.
        changes.threshold = true;
        return true;
    }
    if (name == QLatin1String("video") || name == QLatin1String("sound")) {
        // The cast gives null for other module types, which turns the parameter down for them.
        auto *vomarX = qobject_cast<VomarX *>(&module);
        if (!vomarX)
            return notForModule();
        if (name == QLatin1String("video")) {
            // Left unset until parseEnum() succeeds; the failing path returns before it is read.
            VomarX::VideoStandart standard;
            if (!parseEnum(value, &standard))
                return invalid(QStringLiteral("DK, BG"));
            vomarX->setVideoStandart(standard);
        } else {
            VomarX::SoundStandart standard;
            if (!parseEnum(value, &standard))
                return invalid(QStringLiteral("NICAM, A2"));
            vomarX->setSoundStandart(standard);
        }
        changes.config = true;
        return true;
    }
    if (name == QLatin1String("volume")) {
        auto *vomarR = qobject_cast<VomarR *>(&module);
        if (!vomarR)
            return notForModule();
        bool ok = false;
        const int volume = value.toInt(&ok);
        // Both limits are themselves allowed, and the refusal quotes the same two constants.
        if (!ok || volume < VomarR::MinVolume || volume > VomarR::MaxVolume)
            return invalid(QStringLiteral("%1–%2").arg(VomarR::MinVolume).arg(VomarR::MaxVolume));
        vomarR->setVolume(volume);
        changes.config = true;
        return true;
    }
    *error = tr("Неизвестный параметр: %1").arg(name);
    return false;
}
