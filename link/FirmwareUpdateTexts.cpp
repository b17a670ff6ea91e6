/*
 * Builds the translated messages about a firmware update from a stage, an error text or a port
 * name. Two of the functions also use an empty string as an answer: failure() for a stage it does
 * not know, refusalForPort() for a port it has nothing against.
 */
#include "FirmwareUpdateTexts.h"

#include "PortAddress.h"

QString FirmwareUpdateTexts::stageName(Interfaces::UpdateFirmware::Status stage)
{
    switch (stage) {
    case Interfaces::UpdateFirmware::Reboot:
        return tr("Перезагрузка");
    case Interfaces::UpdateFirmware::Flash:
        return tr("Передача прошивки на устройство");
    case Interfaces::UpdateFirmware::WaitForBoot:
        return tr("Ожидание запуска прошивки");
    }
    return QString();
}

QString FirmwareUpdateTexts::failure(int stage)
{
    QString during;
    // General advice for the first two stages; a failure while waiting for the boot replaces it
    // below.
    QString advice = tr("За дополнительной информацией обратитесь к руководству "
                        "пользователя данной программы.");
    switch (stage) {
    case Interfaces::UpdateFirmware::Reboot:
        during = tr("попытки перезагрузить устройство");
        break;
    case Interfaces::UpdateFirmware::Flash:
        during = tr("передачи прошивки на устройство");
        break;
    case Interfaces::UpdateFirmware::WaitForBoot:
        during = tr("ожидания запуска прошивки");
        advice = tr("Перезагрузите устройство вручную и проверьте его работоспособность.");
        break;
    // The stage arrives as a plain int, so values outside the enumeration can get here.
    default:
        return QString();
    }
    // Both texts go in through one arg() call, so a percent sign inside the first is not taken for
    // a placeholder.
    return tr("Произошла ошибка во время %1.\n\n%2").arg(during, advice);
}

QString FirmwareUpdateTexts::succeeded()
{
    return tr("Программное обеспечение устройства успешно обновлено.");
}

QString FirmwareUpdateTexts::cannotOpenFile(const QString &error)
{
    return tr("Произошла ошибка при открытии файла прошивки: %1").arg(error);
}

QString FirmwareUpdateTexts::notForThisDevice()
{
    return tr("Прошивка в данном файле не предназначена для этого устройства.");
}

QString FirmwareUpdateTexts::refusalForPort(const QString &port)
{
    // The decision rests on the parsed kind of the address alone; the port is not opened.
    if (PortAddress::parse(port).kind != PortAddress::RawTcp)
        return QString();
    return tr("Прошивку нельзя обновить через %1: сервер порта в режиме TCP передаёт байты как "
              "есть и "
              "не может переключить скорость на 38400 бод для загрузчика. Подключитесь к тому же "
              "порту сервера через RFC 2217 (rfc2217://УЗЕЛ:ПОРТ).")
        .arg(port);
}
