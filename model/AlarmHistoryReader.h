#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <array>

// One alarm of a slot: from the state that is not "Норма" to the return to normal, or to another
// alarm that followed it without one. An alarm of the chassis itself (it stopped answering) has
// the slot ChassisSlot, the model name as its type, and ends when work with it starts again.
struct AlarmRecord
{
    static constexpr int ChassisSlot = -1;

    QDateTime raised;
    int slot = ChassisSlot;
    QString type;
    QString state;
    QDateTime ended; // invalid while the alarm lasts
    QString endedBy; // the alarm that followed it; empty for a return to normal

    bool isActive() const { return !ended.isValid(); }
};

// Pairs a chassis' alarms with their returns from the lines of its event log: the changes a poll
// brings, and the module states written when work with the chassis starts (an alarm that is gone
// by then ended while the chassis was away). Lines that are not the log's own are skipped. The
// log files themselves are read only to a bound, newest first, so a huge or damaged file cannot
// hold the history up.
class AlarmHistoryReader
{
public:
    static constexpr qint64 DefaultByteBound = 4 * 1024 * 1024;
    static constexpr int DefaultRecordBound = 20000;

    // What one entry did, as indices into records().
    struct Change
    {
        int added = -1;
        QVector<int> ended;
    };

    AlarmHistoryReader() { open.fill(-1); }

    // Reads the daily files "<serial>_dd.MM.yyyy.log" in `directory`, newest first by the date in
    // their names, at most `byteBound` bytes in all (of the file that passes the bound only its
    // end). The file the program writes to now is read up to `openFileSize` bytes, and files of
    // later days are left out: the rest comes live.
    static AlarmHistoryReader fromFiles(const QString &directory, const QString &serial,
                                        const QString &openFile, qint64 openFileSize,
                                        qint64 byteBound = DefaultByteBound);

    // Reads only the last `byteBound` bytes of the chassis' newest file: `openFile` once it holds
    // entries, else the newest file of an earlier day. Enough to tell how the log ends.
    static AlarmHistoryReader fromNewestEnd(const QString &directory, const QString &serial,
                                            const QString &openFile, qint64 byteBound);

    // One line of a log file, "[dd.MM.yyyy hh:mm:ss]: message".
    Change addLine(const QString &line);
    Change add(const QDateTime &when, const QString &message);

    const QVector<AlarmRecord> &records() const { return list; }
    int skippedLines() const { return skipped; }
    // Forgets the `count` oldest records (the history keeps a bounded number).
    void dropOldest(int count);

private:
    enum class Phase { Other, Heading, States };

    // Adds the lines of the last `take` bytes of the file at `path`, which is `size` bytes long.
    void readEnd(const QString &path, qint64 size, qint64 take);
    // The end of the files read: a start-up block still open is closed.
    void finish();
    void finishStates(Change *change);
    void apply(int slot, const QString &type, const QString &state, const QDateTime &when,
               Change *change);
    void end(int slot, const QDateTime &when, const QString &by, Change *change);
    void endChassisAlarm(const QDateTime &when, Change *change);

    QVector<AlarmRecord> list;
    std::array<int, 16> open;
    int chassisOpen = -1;
    QString modelName;
    Phase phase = Phase::Other;
    QDateTime statesTime;
    QSet<int> listed;
    int skipped = 0;
};
