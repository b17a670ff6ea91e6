/*
 * Turns a text of [chassis] and [slot N] sections with "key = value" lines into chassis setups.
 * Each line is checked as it is read and becomes a small function stored in the Draft of its
 * chassis. Once the whole text has passed, each draft creates its base setup and runs its
 * functions on it in file order. A bad value throws a Failure, which parse catches and reports
 * with the name and line. The caller's list is replaced only when no line failed.
 */
#include "SetupFile.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

namespace Sim {

namespace {

using Action = std::function<void(ChassisSetup &)>;

// One [chassis] section and its slots, not yet built. The changes are held back because the model
// and population decide the base setup, and those keys may follow others in the section.
struct Draft
{
    Model model = Model::TarselX;
    bool blank = false;
    std::vector<Action> actions;

    // The base comes first, so the file's values override it. When a key is repeated, the later
    // line wins.
    ChassisSetup build() const
    {
        ChassisSetup setup = blank ? ChassisSetup::blank(model) : ChassisSetup::demo(model);
        for (const Action &action : actions)
            action(setup);
        return setup;
    }
};

// Thrown by the helpers below and caught for each line in parse, which adds the position. Call
// them only where it is caught.
struct Failure
{
    QString reason;
};

// Upper and lower case are equal, but the message quotes the value as it was written.
bool parseSwitch(const QString &value)
{
    const QString v = value.toLower();
    if (v == QLatin1String("on") || v == QLatin1String("yes") || v == QLatin1String("true")
        || v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("off") || v == QLatin1String("no") || v == QLatin1String("false")
        || v == QLatin1String("0"))
        return false;
    throw Failure {QStringLiteral("\"%1\" is not on or off").arg(value)};
}

// Both limits are included. Callers cast the result to a narrower type, so their limits must fit
// that type. The 64-bit result leaves room for 0xFFFFFFFF.
qint64 parseNumber(const QString &value, qint64 low, qint64 high)
{
    bool ok = false;
    // Base 0 follows the C prefixes: 0x10 is 16 and 010 is 8. A value too large for 64 bits also
    // counts as not a number.
    const qint64 n = value.toLongLong(&ok, 0);
    if (!ok)
        throw Failure {QStringLiteral("\"%1\" is not a number").arg(value)};
    if (n < low || n > high)
        throw Failure {QStringLiteral("%1 is outside %2-%3").arg(n).arg(low).arg(high)};
    return n;
}

// Turns the plain false of parseVersion into a Failure, so that a version is reported like any
// other bad value.
quint16 parseVersionValue(const QString &value)
{
    quint16 version = 0;
    if (!SetupFile::parseVersion(value, &version))
        throw Failure {
            QStringLiteral("\"%1\" is not a firmware version such as 1.2.0.3").arg(value)};
    return version;
}

// The keys of `choices` must be lower case, because the value is lowered before the lookup.
template<class T>
T pick(const QString &value, const QHash<QString, T> &choices)
{
    const auto found = choices.constFind(value.toLower());
    if (found == choices.constEnd()) {
        QStringList names = choices.keys();
        // A QHash has no fixed order; sorting keeps the message the same from run to run.
        names.sort();
        throw Failure {
            QStringLiteral("\"%1\" is not one of %2").arg(value, names.join(QLatin1String(", ")))};
    }
    return *found;
}

// Handles one line of a [chassis] section. Model and population are set in the draft at once and
// give an empty Action; other keys give a function for build to run. The value is parsed before
// that function is made, so an error is reported for its own line. An unknown key throws.
Action chassisKey(const QString &key, const QString &value, Draft &draft)
{
    if (key == QLatin1String("model")) {
        // Slot keys are checked against this model. It is settled by then, since after a [slot]
        // section only a new [chassis] takes chassis keys again.
        draft.model = pick<Model>(value,
                                  {{QStringLiteral("tarsel"), Model::Tarsel},
                                   {QStringLiteral("tarselx"), Model::TarselX},
                                   {QStringLiteral("tarsel-x"), Model::TarselX}});
        return {};
    }
    if (key == QLatin1String("population")) {
        draft.blank
            = pick<bool>(value, {{QStringLiteral("demo"), false}, {QStringLiteral("blank"), true}});
        return {};
    }
    if (key == QLatin1String("serial")) {
        const auto n = quint32(parseNumber(value, 0, 0xFFFFFFFFLL));
        // Captured by value, as are the values below: the function runs long after this call has
        // returned.
        return [n](ChassisSetup &s) { s.serialNumber = n; };
    }
    if (key == QLatin1String("firmware")) {
        const quint16 v = parseVersionValue(value);
        return [v](ChassisSetup &s) { s.firmwareVersion = v; };
    }
    if (key == QLatin1String("control")) {
        const auto n = quint8(parseNumber(value, 0, 15));
        return [n](ChassisSetup &s) { s.controlModule = n; };
    }
    if (key == QLatin1String("living")) {
        const bool on = parseSwitch(value);
        return [on](ChassisSetup &s) { s.living = on; };
    }
    if (key == QLatin1String("seed")) {
        const auto n = quint32(parseNumber(value, 0, 0xFFFFFFFFLL));
        return [n](ChassisSetup &s) { s.seed = n; };
    }
    if (key == QLatin1String("pacing")) {
        const Pacing p = pick<Pacing>(
            value,
            {{QStringLiteral("off"), Pacing::Off}, {QStringLiteral("line"), Pacing::LineSpeed}});
        return [p](ChassisSetup &s) { s.pacing = p; };
    }
    if (key == QLatin1String("boot-blocks")) {
        // 4095 is the largest number that fits the 12-bit block index of a block packet.
        const int n = int(parseNumber(value, 1, 4095));
        return [n](ChassisSetup &s) { s.boot.blockCount = n; };
    }
    if (key == QLatin1String("boot-block-size")) {
        // 65535 is the largest block size the 16-bit field of a firmware file can hold.
        const int n = int(parseNumber(value, 1, 65535));
        return [n](ChassisSetup &s) { s.boot.blockSize = n; };
    }
    if (key == QLatin1String("boot-version")) {
        const quint16 v = parseVersionValue(value);
        return [v](ChassisSetup &s) { s.boot.newFirmwareVersion = v; };
    }
    if (key == QLatin1String("boot-time")) {
        // Milliseconds, up to ten minutes.
        const int n = int(parseNumber(value, 0, 600000));
        return [n](ChassisSetup &s) { s.boot.bootTimeMs = n; };
    }
    if (key == QLatin1String("loader-wait")) {
        const int n = int(parseNumber(value, 0, 600000));
        return [n](ChassisSetup &s) { s.boot.loaderWaitMs = n; };
    }
    if (key == QLatin1String("loader-holds")) {
        const bool on = parseSwitch(value);
        return [on](ChassisSetup &s) { s.boot.holdsPartialTransfer = on; };
    }
    throw Failure {QStringLiteral("unknown chassis key \"%1\"").arg(key)};
}

using SlotChange = std::function<void(SlotSetup &)>;

// Handles one line of a [slot N] section. The function it returns changes whichever slot it is
// given; parse binds it to the slot number.
SlotChange slotKey(const QString &key, const QString &value)
{
    // Makes a function that sets one bool member, so that the on/off keys below need only name the
    // member.
    const auto flag = [](bool SlotSetup::*member, bool on) {
        return [member, on](SlotSetup &s) { s.*member = on; };
    };
    const auto byte = [](quint8 SlotSetup::*member, quint8 n) {
        return [member, n](SlotSetup &s) { s.*member = n; };
    };
    if (key == QLatin1String("type")) {
        // A decimal number is taken as a raw type code from 0 to 15, which also allows types
        // without a name here. Other text is looked up by name, so "0x3" is refused.
        bool numeric = false;
        value.toInt(&numeric);
        const quint8 type = numeric
            ? quint8(parseNumber(value, 0, 15))
            : pick<quint8>(value,
                           {{QStringLiteral("empty"), ModuleType::Empty},
                            {QStringLiteral("vomar"), ModuleType::Vomar},
                            {QStringLiteral("vomar-x"), ModuleType::VomarX},
                            {QStringLiteral("vomar-r"), ModuleType::VomarR}});
        return byte(&SlotSetup::type, type);
    }
    if (key == QLatin1String("frequency")) {
        const auto n = quint32(parseNumber(value, 0, 0xFFFFF));
        return [n](SlotSetup &s) { s.frequency = n; };
    }
    // The raw byte. LivingBehaviour compares level and threshold as signed, so values from 128 up
    // count as negative there.
    if (key == QLatin1String("level"))
        return byte(&SlotSetup::signalLevel, quint8(parseNumber(value, 0, 255)));
    if (key == QLatin1String("threshold"))
        return byte(&SlotSetup::threshold, quint8(parseNumber(value, 0, 255)));
    if (key == QLatin1String("options"))
        return byte(&SlotSetup::options, quint8(parseNumber(value, 0, 255)));
    // Inverted, because the member says that diagnostics are off: "diagnostic = on" stores false.
    if (key == QLatin1String("diagnostic"))
        return flag(&SlotSetup::diagnosticOff, !parseSwitch(value));
    if (key == QLatin1String("volume")) {
        const auto n = quint8(parseNumber(value, 0, 15));
        // Replaces only the volume bits of whatever `options` holds when the function runs, from
        // the base setup or an earlier line. An "options" line further down overwrites the whole
        // byte, volume included.
        return [n](SlotSetup &s) { s.options = quint8((s.options & ~Option::VolumeMask) | n); };
    }
    // Both keys pick one of two standards held in a single bit of `options`: "bg" and "a2" set it,
    // "dk" and "nicam" clear it. The other bits stay as they are.
    if (key == QLatin1String("video") || key == QLatin1String("sound")) {
        const bool video = key == QLatin1String("video");
        const bool set = video
            ? pick<bool>(value, {{QStringLiteral("dk"), false}, {QStringLiteral("bg"), true}})
            : pick<bool>(value, {{QStringLiteral("nicam"), false}, {QStringLiteral("a2"), true}});
        const quint8 bit = video ? Option::VideoBG : Option::SoundA2;
        return [bit, set](SlotSetup &s) {
            s.options = quint8(set ? s.options | bit : s.options & ~bit);
        };
    }
    if (key == QLatin1String("rds"))
        return flag(&SlotSetup::rds, parseSwitch(value));
    if (key == QLatin1String("stereo"))
        return flag(&SlotSetup::stereo, parseSwitch(value));
    if (key == QLatin1String("not-responding"))
        return flag(&SlotSetup::notResponding, parseSwitch(value));
    if (key == QLatin1String("pll-failure"))
        return flag(&SlotSetup::pllFailure, parseSwitch(value));
    if (key == QLatin1String("slot-failure"))
        return flag(&SlotSetup::slotFailure, parseSwitch(value));
    if (key == QLatin1String("replaced"))
        return flag(&SlotSetup::moduleReplaced, parseSwitch(value));
    throw Failure {QStringLiteral("unknown slot key \"%1\"").arg(key)};
}

} // namespace

// Text mode turns CR LF line ends into LF. `error` must not be null, and the path serves as the
// name in the messages of parse.
bool SetupFile::load(const QString &path, QList<ChassisSetup> *setups, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return parse(QString::fromUtf8(file.readAll()), path, setups, error);
}

// Stops at the first bad line. On failure `setups` keeps its contents and `error` holds a text
// such as "name:3: reason".
bool SetupFile::parse(const QString &text, const QString &name, QList<ChassisSetup> *setups,
                      QString *error)
{
    std::vector<Draft> drafts;
    int slot = -1; // the [slot N] section being read, -1 in a chassis section
    static const QRegularExpression commentStart(QStringLiteral("[#;]"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // A comment may start anywhere in a line, so neither # nor ; can be part of a value.
        const int comment = line.indexOf(commentStart);
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Covers the whole handling of a line, so that a Failure from any helper gets this line's
        // number.
        try {
            if (line.startsWith(QLatin1Char('['))) {
                if (!line.endsWith(QLatin1Char(']')))
                    throw Failure {QStringLiteral("a section header ends with ]")};
                // Spaces and case do not matter: "[ Slot   3 ]" gives the words "slot" and "3".
                const QStringList words
                    = line.mid(1, line.size() - 2).simplified().toLower().split(QLatin1Char(' '));
                if (words == QStringList {QStringLiteral("chassis")}) {
                    // Starts a further chassis. Going back to -1 sends the next keys to it instead
                    // of to a slot of the previous one.
                    drafts.emplace_back();
                    slot = -1;
                } else if (words.size() == 2 && words.at(0) == QLatin1String("slot")) {
                    // A slot section belongs to the latest [chassis], so there has to be one.
                    if (drafts.empty())
                        throw Failure {QStringLiteral("[slot] before any [chassis]")};
                    // The same slot may be opened again; its new lines are added after the earlier
                    // ones.
                    slot = int(parseNumber(words.at(1), 0, 15));
                } else {
                    throw Failure {
                        QStringLiteral("unknown section %1 (expected [chassis] or [slot N])")
                            .arg(line)};
                }
                continue;
            }
            const int equals = line.indexOf(QLatin1Char('='));
            // Refuses both a missing sign (-1) and an empty key (0). Only the first = divides the
            // line, so a value may contain more of them.
            if (equals <= 0)
                throw Failure {QStringLiteral("expected \"key = value\" or \"[section]\"")};
            const QString key = line.left(equals).trimmed().toLower();
            const QString value = line.mid(equals + 1).trimmed();
            if (value.isEmpty())
                throw Failure {QStringLiteral("\"%1\" has no value").arg(key)};
            // Has to come before drafts.back(), which is undefined for an empty vector.
            if (drafts.empty())
                throw Failure {QStringLiteral("\"%1\" before any [chassis]").arg(key)};
            Draft &draft = drafts.back();
            if (slot < 0) {
                // An empty Action means that the key has already been stored in the draft.
                if (Action action = chassisKey(key, value, draft))
                    draft.actions.push_back(std::move(action));
            } else {
                // A Tarsel reports a module's presence, diagnostics and level only.
                static const QStringList tarselXOnly {
                    QStringLiteral("threshold"),   QStringLiteral("rds"),
                    QStringLiteral("stereo"),      QStringLiteral("not-responding"),
                    QStringLiteral("pll-failure"), QStringLiteral("slot-failure"),
                    QStringLiteral("replaced")};
                if (draft.model == Model::Tarsel && tarselXOnly.contains(key))
                    throw Failure {
                        QStringLiteral("a Tarsel has no \"%1\" (Tarsel-X only)").arg(key)};
                SlotChange change = slotKey(key, value);
                // The slot number is copied, because `slot` moves on with later sections before
                // build runs this.
                draft.actions.push_back(
                    [slot, change](ChassisSetup &s) { change(s.slots[size_t(slot)]); });
            }
        } catch (const Failure &failure) {
            *error = QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(failure.reason);
            return false;
        }
    }
    // Reached with an empty text or one that holds only comments. Keys without a section have
    // already failed above.
    if (drafts.empty()) {
        *error = QStringLiteral("%1: no [chassis] section").arg(name);
        return false;
    }
    // From here on nothing throws a Failure, so the old contents can go.
    setups->clear();
    for (const Draft &draft : drafts)
        setups->append(draft.build());
    return true;
}

bool SetupFile::parseVersion(const QString &text, quint16 *version)
{
    bool ok = false;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // Without digits after the prefix the conversion fails, so "0x" alone is refused.
        const uint n = text.mid(2).toUInt(&ok, 16);
        if (!ok || n > 0xFFFF)
            return false;
        *version = quint16(n);
        return true;
    }
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint16 v = 0;
    for (const QString &part : parts) {
        const uint n = part.toUInt(&ok);
        // Each part fills four bits and must not exceed 15. An empty part, as in "1..0.3", is not
        // a number and fails too.
        if (!ok || n > 15)
            return false;
        v = quint16((v << 4) | n);
    }
    *version = v;
    return true;
}

QString SetupFile::versionText(quint16 version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version >> 12)
        .arg((version >> 8) & 0xF)
        .arg((version >> 4) & 0xF)
        .arg(version & 0xF);
}

} // namespace Sim
