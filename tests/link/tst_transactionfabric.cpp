/*
 * Checks which transaction objects the two model factories hand out, and whether the values those
 * transactions emit survive the trip from one thread to another. A data table pairs both models
 * with seven operation names; the test turns a row into a factory and a call, then compares the
 * class of the result with the expected name. Metatype registration is tested by name first, then
 * by real queued deliveries, and last by comparing type ids. That order matters, because asking
 * for an id by type can itself register the type and hide a gap.
 */
#include "FirmwareFile.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/SaveConfigToEprom.h"
#include "interfaces/SetControlModule.h"
#include "interfaces/SetModuleConfig.h"
#include "interfaces/SetThresholdLevels.h"
#include "interfaces/UpdateDeviceInfo.h"
#include "interfaces/UpdateFirmware.h"
#include "tarsel/TransactionFabric.h"
#include "tarselx/TransactionFabric.h"

#include <QtTest/QtTest>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace {

enum Model { TarselModel, TarselXModel };

// Any value other than TarselModel gives the Tarsel-X factory, so a third model would need its own
// branch here.
std::unique_ptr<Interfaces::TransactionFabric> fabricFor(Model model)
{
    if (model == TarselModel)
        return std::make_unique<Tarsel::TransactionFabric>();
    return std::make_unique<TarselX::TransactionFabric>();
}

// Turns an operation name from the table into the matching factory call, with placeholder
// arguments, since the tests look at the object and never run it. A name that matches no branch
// gives null, just like an operation the model does not offer; the Tarsel-X row of the same name
// would then fail, because it expects an object.
std::unique_ptr<QObject> create(const Interfaces::TransactionFabric &fabric,
                                const QString &operation)
{
    QObject *created = nullptr;
    if (operation == "GetAllDeviceInfo")
        created = fabric.createGetAllDeviceInfo();
    else if (operation == "UpdateDeviceInfo")
        created = fabric.createUpdateDeviceInfo();
    else if (operation == "SetControlModule")
        created = fabric.createSetControlModule(1);
    else if (operation == "SetModuleConfig")
        created = fabric.createSetModuleConfig(1, SlotConfig());
    else if (operation == "SetThresholdLevels")
        created = fabric.createSetThresholdLevels({});
    else if (operation == "SaveConfigToEprom")
        created = fabric.createSaveConfigToEprom(DeviceConfig());
    else if (operation == "UpdateFirmware")
        created = fabric.createUpdateFirmware(FirmwareFile(QStringLiteral("/nonexistent/a.bsk")));
    // The caller becomes the sole owner. Deleting through QObject works because its destructor is
    // virtual.
    return std::unique_ptr<QObject>(created);
}

// Gives 0 for a name that is not registered. The lookup registers nothing itself, unlike
// qMetaTypeId<T>().
int metaTypeIdByName(const char *name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QMetaType::fromName(name).id();
#else
    return QMetaType::type(name);
#endif
}

// Emits `signal` from a thread of its own, as a transaction does on its invoker's worker, and
// tells whether the same value reached a receiver in this thread.
template<typename Sender, typename Value>
bool arrivesFromAnotherThread(Sender *sender, void (Sender::*signal)(Value), const Value &sent)
{
    // The receiver lives in the calling thread, so an emission from another thread is queued, and
    // Qt must copy the argument by its metatype.
    QObject receiver;
    std::optional<Value> received;
    QObject::connect(sender, signal, &receiver, [&received](Value value) { received = value; });
    // Joining first guarantees that the event is already posted when the next line delivers it; no
    // event loop runs here.
    std::thread([&] { Q_EMIT(sender->*signal)(sent); }).join();
    QCoreApplication::sendPostedEvents(&receiver);
    // An empty optional means nothing arrived, and the comparison is skipped. The bytes are
    // compared whole, so Value must be trivially copyable.
    return received && std::memcmp(&*received, &sent, sizeof(Value)) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Model)

class TestTransactionFabric : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void creates_data();
    void creates();
    void tarselOffersNoFirmwareUpdate();
    void responseTypesAreRegistered();
};

void TestTransactionFabric::creates_data()
{
    QTest::addColumn<Model>("model");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("className"); // empty: nothing is created

    const QStringList operations {"GetAllDeviceInfo", "UpdateDeviceInfo",   "SetControlModule",
                                  "SetModuleConfig",  "SetThresholdLevels", "SaveConfigToEprom",
                                  "UpdateFirmware"};
    // The other four operations must give null for Tarsel. "SetControlModule", for example, gets
    // an empty class name in its Tarsel row and "TarselX::SetControlModule" in its Tarsel-X row.
    const QStringList tarselOffers {"GetAllDeviceInfo", "UpdateDeviceInfo", "SaveConfigToEprom"};
    for (const QString &operation : operations) {
        const bool offered = tarselOffers.contains(operation);
        QTest::addRow("Tarsel %s", qPrintable(operation))
            << TarselModel << operation << (offered ? "Tarsel::" + operation : QString());
        QTest::addRow("Tarsel-X %s", qPrintable(operation))
            << TarselXModel << operation << "TarselX::" + operation;
    }
}

void TestTransactionFabric::creates()
{
    QFETCH(Model, model);
    QFETCH(QString, operation);
    QFETCH(QString, className);
    // The factory is a temporary that dies at the end of this statement, so the transaction must
    // not depend on it afterwards.
    const auto transaction = create(*fabricFor(model), operation);
    if (className.isEmpty()) {
        QVERIFY(!transaction);
        return;
    }
    QVERIFY(transaction);
    QCOMPARE(QString::fromLatin1(transaction->metaObject()->className()), className);
    // The name is looked up along the chain of meta-objects, so the interface needs a Q_OBJECT of
    // its own to be found.
    QVERIFY(transaction->inherits(qPrintable("Interfaces::" + operation)));
    // A parent would be a second owner beside the unique_ptr.
    QCOMPARE(transaction->parent(), nullptr);
}

void TestTransactionFabric::tarselOffersNoFirmwareUpdate()
{
    const FirmwareFile firmware(QStringLiteral("/nonexistent/firmware.bsk"));
    QCOMPARE(Tarsel::TransactionFabric().createUpdateFirmware(firmware), nullptr);
}

void TestTransactionFabric::responseTypesAreRegistered()
{
    // The types are looked for by name before anything here could register them: a queued
    // connection of Qt 5 finds its argument types by their names, so a missing registration
    // would drop every answer of the worker thread with only a warning.
    const TarselX::TransactionFabric fabric;
    std::unique_ptr<Interfaces::GetAllDeviceInfo> read(fabric.createGetAllDeviceInfo());
    std::unique_ptr<Interfaces::UpdateDeviceInfo> poll(fabric.createUpdateDeviceInfo());
    std::unique_ptr<Interfaces::UpdateFirmware> update(
        fabric.createUpdateFirmware(FirmwareFile(QStringLiteral("/nonexistent/a.bsk"))));
    const char *const names[]
        = {"Interfaces::GetAllDeviceInfo::Response", "Interfaces::UpdateDeviceInfo::Response",
           "Interfaces::UpdateFirmware::Status"};
    for (const char *name : names)
        QVERIFY2(metaTypeIdByName(name) != 0, name);

    Interfaces::GetAllDeviceInfo::Response info;
    // A nonzero value makes the comparison tell a real copy from a zeroed record.
    info.info.serialNumber = 51170;
    QVERIFY(arrivesFromAnotherThread(read.get(), &Interfaces::GetAllDeviceInfo::success, info));
    Interfaces::UpdateDeviceInfo::Response levels;
    levels.signalLevels[3] = 77;
    QVERIFY(arrivesFromAnotherThread(poll.get(), &Interfaces::UpdateDeviceInfo::success, levels));
    QVERIFY(arrivesFromAnotherThread(update.get(), &Interfaces::UpdateFirmware::statusChanged,
                                     Interfaces::UpdateFirmware::WaitForBoot));

    // Equal ids show that the registered name belongs to this very type and not to another one.
    QCOMPARE(metaTypeIdByName(names[0]), qMetaTypeId<Interfaces::GetAllDeviceInfo::Response>());
    QCOMPARE(metaTypeIdByName(names[1]), qMetaTypeId<Interfaces::UpdateDeviceInfo::Response>());
    QCOMPARE(metaTypeIdByName(names[2]), qMetaTypeId<Interfaces::UpdateFirmware::Status>());
}

QTEST_GUILESS_MAIN(TestTransactionFabric)
#include "tst_transactionfabric.moc"
