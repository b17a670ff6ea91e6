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
#include <memory>

namespace {

enum Model { TarselModel, TarselXModel };

std::unique_ptr<Interfaces::TransactionFabric> fabricFor(Model model)
{
    if (model == TarselModel)
        return std::make_unique<Tarsel::TransactionFabric>();
    return std::make_unique<TarselX::TransactionFabric>();
}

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
    return std::unique_ptr<QObject>(created);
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
    const auto transaction = create(*fabricFor(model), operation);
    if (className.isEmpty()) {
        QVERIFY(!transaction);
        return;
    }
    QVERIFY(transaction);
    QCOMPARE(QString::fromLatin1(transaction->metaObject()->className()), className);
    QVERIFY(transaction->inherits(qPrintable("Interfaces::" + operation)));
    QCOMPARE(transaction->parent(), nullptr);
}

void TestTransactionFabric::tarselOffersNoFirmwareUpdate()
{
    const FirmwareFile firmware(QStringLiteral("/nonexistent/firmware.bsk"));
    QCOMPARE(Tarsel::TransactionFabric().createUpdateFirmware(firmware), nullptr);
}

void TestTransactionFabric::responseTypesAreRegistered()
{
    const TarselX::TransactionFabric fabric;
    std::unique_ptr<QObject> read(fabric.createGetAllDeviceInfo());
    std::unique_ptr<QObject> poll(fabric.createUpdateDeviceInfo());
    std::unique_ptr<QObject> update(
        fabric.createUpdateFirmware(FirmwareFile(QStringLiteral("/nonexistent/a.bsk"))));
    QCOMPARE(QMetaType::type("Interfaces::GetAllDeviceInfo::Response"),
             qMetaTypeId<Interfaces::GetAllDeviceInfo::Response>());
    QCOMPARE(QMetaType::type("Interfaces::UpdateDeviceInfo::Response"),
             qMetaTypeId<Interfaces::UpdateDeviceInfo::Response>());
    QCOMPARE(QMetaType::type("Interfaces::UpdateFirmware::Status"),
             qMetaTypeId<Interfaces::UpdateFirmware::Status>());
}

QTEST_GUILESS_MAIN(TestTransactionFabric)
#include "tst_transactionfabric.moc"
