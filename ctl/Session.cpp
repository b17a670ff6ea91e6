/*
 * Finds a chassis by port or serial number, keeps its last full read together with the model
 * filled from it, and repeats that read on request. open() picks the search by the form of the
 * target, and the constructor and reread() both fill the model through apply(), so the response
 * and the model stay in step.
 */
#include "Session.h"

#include "Console.h"
#include "LatchedErrors.h"
#include "ModuleFabric.h"
#include "NameRepository.h"
#include "PortReport.h"
#include "TransactionFabrics.h"
#include "TransactionInvoker.h"
#include "TransactionWait.h"
#include "interfaces/TransactionFabric.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <algorithm>

namespace {

std::shared_ptr<Interfaces::ModuleFabric> moduleFabric()
{
    // One fabric is shared by every model built here, including the short-lived ones of
    // withSerialNumber(); it is created on first use.
    static const auto fabric = std::make_shared<ModuleFabric>();
    return fabric;
}

// The name the window shows for the chassis, when it has stored one; the command line stores
// nothing.
QString storedName(const QString &modelName, const QString &serialNumberText)
{
    // The path is relative, so the file is looked for in the process's working directory.
    NameRepository names(new QFile(QStringLiteral("devices.xml")));
    return names.storedName(modelName, serialNumberText);
}

} // namespace

// A serial number however it is typed: "12345", "psn12345" and "PSN000012345" name one Tarsel-X;
// the digits count, not the padding or the letters' case.
bool Session::isSerialNumberOf(const Device &device, const QString &typed)
{
    QString digits = typed;
    const bool prefixed = digits.startsWith(QLatin1String("PSN"), Qt::CaseInsensitive);
    if (prefixed) {
        // A typed prefix rules out the other model: "PSN12345" never matches a Tarsel, even one
        // whose number is 12345, while plain "12345" can match either.
        if (device.model() != SearchDevice::TarselX)
            return false;
        digits = digits.mid(3);
    }
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    // Comparing numbers drops the padding: "000012345" and "12345" both become 12345. A bare "PSN"
    // leaves no digits, so ok is false and nothing matches.
    return ok && number == device.serialNumberText().remove(QStringLiteral("PSN")).toULongLong();
}

std::vector<FoundChassis>::iterator Session::withSerialNumber(std::vector<FoundChassis> &found,
                                                              const QString &typed)
{
    // The serial number text comes from a Device, so a temporary one is filled with each chassis'
    // info; the found entries stay unchanged. With several matches the first wins.
    return std::find_if(found.begin(), found.end(), [&typed](const FoundChassis &chassis) {
        Device probe(moduleFabric(), chassis.model);
        probe.setInfo(chassis.response.info);
        return isSerialNumberOf(probe, typed);
    });
}

// The members are initialised in their declared order, chassis first; the other two read
// chassis.model because the parameter has already been moved from.
Session::Session(FoundChassis found)
    : chassis(std::move(found))
    , transactionFabric(transactionFabricFor(chassis.model))
    , model(moduleFabric(), chassis.model)
{
    apply(chassis.response);
}

std::unique_ptr<Session> Session::open(const QString &target, const QStringList &catalog,
                                       Console &console)
{
    PortReport report;
    // Digits alone, or digits after PSN, are taken as a serial number; a name such as "COM3" or
    // "/dev/ttyUSB0" is taken as a port, and only that port is probed.
    if (!isSerialNumberText(target)) {
        auto found = ChassisProbe::probe({target}, &report);
        if (found.empty()) {
            console.error(tr("Устройство на порту %1 не найдено").arg(target));
            report.print(console);
            return nullptr;
        }
        return std::make_unique<Session>(std::move(found.front()));
    }
    auto found = ChassisProbe::probe(catalog, &report);
    // The matching entry is moved into the session; the other chassis found go with the local
    // vector when the function returns.
    if (const auto chassis = withSerialNumber(found, target); chassis != found.end())
        return std::make_unique<Session>(std::move(*chassis));
    console.error(tr("Устройство с серийным номером %1 не найдено").arg(target));
    report.print(console);
    return nullptr;
}

bool Session::isSerialNumberText(const QString &target)
{
    // The anchors require the whole text to match. The number of digits is not limited here, so
    // one too long for 64 bits passes but then matches no chassis.
    static const QRegularExpression serial(QStringLiteral("^(PSN)?[0-9]+$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return serial.match(target).hasMatch();
}

QJsonObject Session::identityJson() const
{
    const bool tarselX = model.model() == SearchDevice::TarselX;
    return {
        {QStringLiteral("port"), chassis.port},
        {QStringLiteral("model"), model.modelName()},
        {QStringLiteral("serial"), model.serialNumberText()},
        {QStringLiteral("firmware"),
         tarselX ? QJsonValue(model.firmwareVersionText()) : QJsonValue()},
        {QStringLiteral("name"), model.name().isEmpty() ? QJsonValue() : QJsonValue(model.name())},
    };
}

QString Session::lostText() const
{
    return tr("Связь с устройством %1 на порту %2 потеряна")
        .arg(model.serialNumberText(), chassis.port);
}

bool Session::reread()
{
    auto *read = readKeepingLatchedErrors(model.model());
    TransactionWait wait;
    Interfaces::GetAllDeviceInfo::Response response;
    // The wait object is the context of both connections, so they end with it and the lambda
    // cannot outlive the locals it captures. They are made before the read is enqueued, so that no
    // answer can come unheard.
    QObject::connect(read, &Interfaces::GetAllDeviceInfo::success, &wait,
                     [&](const Interfaces::GetAllDeviceInfo::Response &r) {
                         response = r;
                         wait.succeed();
                     });
    QObject::connect(read, &Interfaces::Transaction::failure, &wait, &TransactionWait::fail);
    chassis.invoker->enqueue(read);
    // A failed read leaves the previous response and model as they were.
    if (!wait.wait())
        return false;
    chassis.response = response;
    apply(response);
    return true;
}

void Session::apply(const Interfaces::GetAllDeviceInfo::Response &response)
{
    // storedName is handed over as a function, to be called with a model name and serial number
    // text.
    model.applyFullRead(response, storedName);
}
