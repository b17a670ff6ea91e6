#pragma once

#include "ChassisAlarms.h"
#include "ChassisMetrics.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <map>
#include <utility>
#include <vector>

// TARSEL-MONITOR-MIB's objects over the monitor's model: the chassis, slot and active-alarm
// tables as one list of instances in OID order, which a GET finds and a GETNEXT walks, and the
// objects a notification carries. Plain data, no SNMP library: the subagent turns it into its
// library's calls. The MIB's root comes from the MIB file itself (the build reads it).
class TarselMib
{
public:
    using Oid = std::vector<quint32>;

    enum class Type { Integer, Unsigned, Gauge, OctetString };
    struct Value
    {
        Type type = Type::Integer;
        qint64 number = 0;
        QByteArray bytes;
        // A chassis' age column: computed when it is read, from the time of its last answer.
        bool isAge = false;
        ChassisMetrics::Clock::time_point lastGoodPoll;
    };
    struct Instance
    {
        Oid oid;
        Value value;
    };

    static Oid root();
    static QString rootText();
    // The notification's OID: tarselAlarmRaised or tarselAlarmCleared.
    static Oid notification(bool raised);

    // Gives every chassis of the readings its index (kept for the life of this object) and
    // rebuilds the instances.
    void rebuild(const std::vector<ChassisMetrics::Known> &readings,
                 const std::vector<ChassisAlarms::Alarm> &alarms);
    // The chassis' index; 0 when it has none yet.
    quint32 chassisIndex(const QString &model, const QString &serial) const;
    // Gives the chassis of the readings their indexes without rebuilding.
    void assignIndexes(const std::vector<ChassisMetrics::Known> &readings);

    const Instance *find(const Oid &oid) const;
    // The first instance after `oid` in OID order; null at the end of the MIB.
    const Instance *next(const Oid &oid) const;
    const std::vector<Instance> &instances() const { return list; }

    // The seconds an age value stands for now.
    static qint64 ageSeconds(const Value &value);

    // The objects of tarselAlarmRaised and tarselAlarmCleared for an alarm, in the MIB's order.
    std::vector<Instance> notificationObjects(const ChassisAlarms::Alarm &alarm) const;

    // 8 + 3 octets of SNMPv2-TC's DateAndTime, in UTC.
    static QByteArray dateAndTime(const QDateTime &time);

private:
    std::map<std::pair<QString, QString>, quint32> indexes;
    quint32 lastIndex = 0;
    std::vector<Instance> list;
};
