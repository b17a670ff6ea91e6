/*
 * Rebuilds a chassis' alarms, with their beginnings and ends, from the lines of its daily event
 * logs. fromFiles() and fromNewestEnd() choose which bytes to read, readEnd() cuts them into
 * lines, addLine() takes off the time stamp, and add() follows the messages through the phases of
 * a start-up block. The records are in `list`; `open` and `chassisOpen` hold the indexes of the
 * alarms still running, -1 for none, and must be kept in step with it. Lines have to come oldest
 * first, and finish() has to follow the last one read from a file.
 */
#include "AlarmHistoryReader.h"

#include "EventLogTexts.h"
#include "ModuleStatus.h"
#include "TextEncoding.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <algorithm>

namespace {

// Has to agree with the stamp that linePattern() captures.
const QString StampFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// Group 1 is the time stamp between the brackets, group 2 the message after the colon and space.
// The expression is compiled once, at the first call.
const QRegularExpression &linePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\[(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)\]: (.*)$)"));
    return pattern;
}

// The size is the one to read up to, which for the open file is the caller's figure and not
// necessarily its present length.
struct DailyFile
{
    QString path;
    QDate date;
    qint64 size;
};

} // namespace

namespace {

// The chassis' daily files in `directory` with the date in their names, the open file with the
// size given for it (`openDate` set to its date).
std::vector<DailyFile> dailyFiles(const QString &directory, const QString &serial,
                                  const QString &openFile, qint64 openFileSize, QDate *openDate)
{
    // The underscore keeps a serial that is the beginning of another from matching its files: 0210
    // does not pick up those of 02107.
    const QString prefix = serial + QLatin1Char('_');
    const QDir dir(directory);
    std::vector<DailyFile> files;
    const QStringList names
        = dir.entryList({prefix + QStringLiteral("??.??.????.log")}, QDir::Files | QDir::Readable);
    for (const QString &name : names) {
        // The wildcard accepts any characters between the dots, so the ten characters after the
        // prefix still have to prove a real date; a 31.02 is passed over.
        const QDate date
            = QDate::fromString(name.mid(prefix.size(), 10), QStringLiteral("dd.MM.yyyy"));
        if (!date.isValid())
            continue;
        const QString path = dir.filePath(name);
        // QFileInfo compares the files meant, not the spelling of their paths, so a relative and
        // an absolute path to the open file are equal.
        const bool isOpen = !openFile.isEmpty() && QFileInfo(path) == QFileInfo(openFile);
        if (isOpen)
            *openDate = date;
        files.push_back({path, date, isOpen ? openFileSize : QFileInfo(path).size()});
    }
    return files;
}

} // namespace

// Spends the byte bound on the newest files but reads the chosen ones oldest first. With a bound
// of 100 and files of 60, 70 and 50 bytes from the newest back, it takes all 60, the last 40 of
// the second and nothing of the third.
AlarmHistoryReader AlarmHistoryReader::fromFiles(const QString &directory, const QString &serial,
                                                 const QString &openFile, qint64 openFileSize,
                                                 qint64 byteBound)
{
    QDate openDate;
    std::vector<DailyFile> files = dailyFiles(directory, serial, openFile, openFileSize, &openDate);
    // A day's file begun after the open one (the log went on past midnight) comes live.
    if (openDate.isValid())
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [&](const DailyFile &file) { return file.date > openDate; }),
                    files.end());
    std::sort(files.begin(), files.end(),
              [](const DailyFile &a, const DailyFile &b) { return a.date > b.date; });

    // Newest first until the bound; of the file that passes it only the end.
    std::vector<std::pair<DailyFile, qint64>> chosen;
    qint64 left = byteBound;
    for (const DailyFile &file : files) {
        if (left <= 0)
            break;
        const qint64 take = std::min(file.size, left);
        chosen.emplace_back(file, take);
        left -= take;
    }

    AlarmHistoryReader reader;
    // Back to the order of time: an alarm must be added before the line that ends it is read.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
        reader.readEnd(it->first.path, it->first.size, it->second);
    reader.finish();
    return reader;
}

// Reads the end of a single file: the open one, or while that is empty the newest one dated before
// it. With neither, the reader stays empty.
AlarmHistoryReader AlarmHistoryReader::fromNewestEnd(const QString &directory,
                                                     const QString &serial, const QString &openFile,
                                                     qint64 byteBound)
{
    AlarmHistoryReader reader;
    // The open file is the newest once it holds entries: no folder is listed then.
    const qint64 openSize = QFileInfo(openFile).size();
    if (openSize > 0) {
        reader.readEnd(openFile, openSize, std::min(openSize, byteBound));
    } else {
        QDate openDate;
        const std::vector<DailyFile> files = dailyFiles(directory, serial, openFile, 0, &openDate);
        const DailyFile *newest = nullptr;
        // Without an open file among those listed, `openDate` is invalid and the newest of them
        // all is taken. Otherwise the open file and later ones are left out by their date.
        for (const DailyFile &file : files)
            if ((!openDate.isValid() || file.date < openDate)
                && (!newest || file.date > newest->date))
                newest = &file;
        if (newest)
            reader.readEnd(newest->path, newest->size, std::min(newest->size, byteBound));
    }
    reader.finish();
    return reader;
}

// Reads the last `take` of the first `size` bytes: a size of 1000 and a take of 300 start at 700.
// Whatever was appended past `size` is not read. A file that cannot be opened adds nothing, and
// the reading goes on with the next.
void AlarmHistoryReader::readEnd(const QString &path, qint64 size, qint64 take)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 from = size - take;
    if (!file.seek(from))
        return;
    QByteArray bytes = file.read(take);
    // Begun in the middle of a line: that line is not whole.
    if (from > 0) {
        // The first line is dropped even if the cut happened to fall on its beginning, since the
        // bytes alone do not show that. Without any line feed there is no whole line left.
        const int newline = bytes.indexOf('\n');
        bytes = newline < 0 ? QByteArray() : bytes.mid(newline + 1);
    }
    // Each line on its own: a log an earlier version began in the system's code page may go on
    // in UTF-8 the same day.
    QList<QByteArray> lines = bytes.split('\n');
    // Text that ends in a line feed splits into one more, empty part, which would otherwise be
    // counted as a skipped line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line
    for (QByteArray &line : lines) {
        // The file is opened without text translation, so the carriage return of a Windows line
        // end is still there and would become part of the message.
        if (line.endsWith('\r'))
            line.chop(1);
        addLine(TextEncoding::decodeLine(line));
    }
}

// The bytes may end inside a start-up block, which no later line has closed. Alarms still running
// stay open, so lines added afterwards can end them.
void AlarmHistoryReader::finish()
{
    Change ignored;
    finishStates(&ignored);
    phase = Phase::Other;
    if (list.size() > DefaultRecordBound)
        dropOldest(list.size() - DefaultRecordBound);
}

// A line without a valid stamp, including one whose digits form no real date, is counted in
// `skipped` and changes nothing else.
AlarmHistoryReader::Change AlarmHistoryReader::addLine(const QString &line)
{
    const QRegularExpressionMatch match = linePattern().match(line);
    const QDateTime when
        = match.hasMatch() ? QDateTime::fromString(match.captured(1), StampFormat) : QDateTime();
    if (!when.isValid()) {
        ++skipped;
        return {};
    }
    return add(when, match.captured(2));
}

// Takes one message and returns the indexes of the record it added and of those it ended. After
// the states heading, slot lines are read as a full list of states; outside that block, only the
// changes of a module are.
AlarmHistoryReader::Change AlarmHistoryReader::add(const QDateTime &when, const QString &message)
{
    Change change;
    if (phase == Phase::States) {
        const QRegularExpressionMatch state = EventLogTexts::moduleStatePattern().match(message);
        const int slot = state.hasMatch() ? state.captured(1).toInt() : -1;
        if (slot >= 0 && slot < int(open.size())) {
            listed.insert(slot);
            apply(slot, state.captured(2), state.captured(3), when, &change);
            return change;
        }
        // The first message that is no slot line closes the block and is then handled below like
        // any other, so it is not lost.
        finishStates(&change);
        phase = Phase::Other;
    }
    if (message == EventLogTexts::chassisBack()) {
        endChassisAlarm(when, &change);
        return change;
    }
    if (EventLogTexts::isStart(message)) {
        // The chassis answers again (logs of earlier versions have no line that says so).
        endChassisAlarm(when, &change);
        phase = Phase::Heading;
        return change;
    }
    if (EventLogTexts::isModel(message, &modelName))
        return change;
    if (message == EventLogTexts::chassisLost()) {
        // The loss may be logged again while the chassis is still away; the record already running
        // is kept, with its first time.
        if (chassisOpen < 0) {
            list.push_back(
                {when, AlarmRecord::ChassisSlot, modelName, message, QDateTime(), QString()});
            chassisOpen = list.size() - 1;
            change.added = chassisOpen;
        }
        return change;
    }
    if (message == EventLogTexts::statesHeading()) {
        phase = Phase::States;
        // The heading's time is kept because slots missing from the block are ended with it, and
        // `listed` must start empty or slots of an earlier block would count as present.
        statesTime = when;
        listed.clear();
        return change;
    }
    const QRegularExpressionMatch changed = EventLogTexts::moduleChangedPattern().match(message);
    const int slot = changed.hasMatch() ? changed.captured(1).toInt() : -1;
    if (slot >= 0 && slot < int(open.size())) {
        // A change ends the start-up block, whose slots are all listed by then.
        phase = Phase::Other;
        apply(slot, changed.captured(2), changed.captured(3), when, &change);
    } else if (changed.hasMatch()) {
        // A module change naming a slot outside the range counts as skipped; other messages that
        // match nothing here are passed over without being counted.
        ++skipped;
    }
    return change;
}

// Ends the alarms of slots the block did not list. If slot 5 had an alarm and only slots 0-4 were
// listed, it ends at the heading's time with an empty `endedBy`. The phase is left for the caller
// to change.
void AlarmHistoryReader::finishStates(Change *change)
{
    if (phase != Phase::States)
        return;
    // A slot that is no longer listed was emptied while the chassis was away.
    for (int slot = 0; slot < int(open.size()); ++slot)
        if (open[slot] >= 0 && !listed.contains(slot))
            end(slot, statesTime, QString(), change);
}

// Brings a slot's running alarm in line with the state just read. When one fault turns into
// another, the first record ends with the new state in `endedBy` and a second begins at the same
// time; a different module type with the same state also begins a new record.
void AlarmHistoryReader::apply(int slot, const QString &type, const QString &state,
                               const QDateTime &when, Change *change)
{
    // A default ModuleStatus stands for a slot without faults, so its log name is the text that
    // means normal.
    const bool normal = state == statusLogName(ModuleStatus());
    if (open[slot] >= 0) {
        const AlarmRecord &current = list[open[slot]];
        if (!normal && current.state == state && current.type == type)
            return; // the same alarm, written again at a start
        // Has to come before the new record is appended: open[slot] still points to the old one
        // and is overwritten below.
        end(slot, when, normal ? QString() : state, change);
    }
    if (normal)
        return;
    list.push_back({when, slot, type, state, QDateTime(), QString()});
    open[slot] = list.size() - 1;
    change->added = open[slot];
}

// Requires a running alarm in the slot, as the index is used unchecked. It is reset last because
// the lines before still need it.
void AlarmHistoryReader::end(int slot, const QDateTime &when, const QString &by, Change *change)
{
    AlarmRecord &record = list[open[slot]];
    record.ended = when;
    record.endedBy = by;
    change->ended << open[slot];
    open[slot] = -1;
}

// Does nothing when no chassis alarm runs, so both a return message and a start may call it. The
// slots' alarms are not touched.
void AlarmHistoryReader::endChassisAlarm(const QDateTime &when, Change *change)
{
    if (chassisOpen < 0)
        return;
    list[chassisOpen].ended = when;
    change->ended << chassisOpen;
    chassisOpen = -1;
}

// Removing records from the front shifts the rest, so the kept indexes move with them. With a
// count of 3, index 5 becomes 2, while index 1 becomes -1: that alarm is no longer followed and
// its end will not be recorded. Indexes handed out earlier in a Change no longer fit either.
void AlarmHistoryReader::dropOldest(int count)
{
    count = std::min(count, int(list.size()));
    if (count <= 0)
        return;
    list.erase(list.begin(), list.begin() + count);
    for (int &index : open)
        index = index >= count ? index - count : -1;
    chassisOpen = chassisOpen >= count ? chassisOpen - count : -1;
}
