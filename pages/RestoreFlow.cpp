#include "RestoreFlow.h"

#include "BackupTexts.h"
#include "Device.h"
#include "RestorePreview.h"
#include "RestoreTrial.h"
#include "SettingsChanges.h"
#include "interfaces/SettingsSerializer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>

RestoreFlow::RestoreFlow(QWidget *page, Device &device,
                         std::shared_ptr<Interfaces::SettingsSerializer> serializer)
    : QObject(page)
    , page(page)
    , device(device)
    , serializer(std::move(serializer))
{
    setObjectName(QStringLiteral("restoreFlow"));
}

// The page's own texts.
QString RestoreFlow::pageText(const char *text)
{
    return QCoreApplication::translate("SettingsView", text);
}

void RestoreFlow::restoreFrom(const QString &path)
{
    const QPointer<RestoreFlow> alive(this);
    // The file dialog may have been open for long: the chassis can be gone by now.
    if (gone) {
        tellChassisGone();
        return;
    }
    const QString title = pageText(
        QT_TRANSLATE_NOOP("SettingsView", "Ошибка восстановления резервной копии настроек"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showBox(QMessageBox::Warning, title, BackupTexts::cannotRead(file.errorString()));
        return;
    }
    const RestoreTrial trial(*serializer, file, device);
    file.close();
    if (!trial.accepted()) {
        showBox(QMessageBox::Warning, title, BackupTexts::readFailed(trial.result()));
        return;
    }
    const QString reportTitle
        = pageText(QT_TRANSLATE_NOOP("SettingsView", "Отчет о восстановлении"));
    if (trial.changes().isEmpty()) {
        showBox(QMessageBox::Information, reportTitle,
                trial.result() + QLatin1Char('\n')
                    + tr("Изменений нет: настройки устройства уже совпадают с файлом. Ничего не "
                         "сохранено."));
        return;
    }
    if (!confirm(trial, path) || !alive)
        return;
    if (gone) {
        tellChassisGone();
        return;
    }
    QString report;
    trial.applyTo(device, report);
    // Queued before the report is shown: the chassis' answer may come while it is open.
    Q_EMIT restored(trial.changes());
    showBox(QMessageBox::Information, reportTitle,
            report + QLatin1Char('\n')
                + SettingsChanges::lines(trial.changes()).join(QLatin1Char('\n'))
                + QLatin1Char('\n'));
}

bool RestoreFlow::confirm(const RestoreTrial &trial, const QString &path)
{
    QPointer<RestorePreview> preview = new RestorePreview(
        trial.changes(), trial.shortfalls(), QFileInfo(path).fileName(),
        device.modelName() + QLatin1Char(' ') + device.serialNumberText(), page);
    const int answer = preview->exec();
    if (!preview)
        return false;
    delete preview;
    return answer == QDialog::Accepted;
}

void RestoreFlow::showBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                          QWidget *parent)
{
    QPointer<QMessageBox> box
        = new QMessageBox(icon, title, text, QMessageBox::Ok, parent ? parent : page);
    box->exec();
    // The page, and with it the box and this flow, may be gone: its chassis went away.
    delete box;
}

void RestoreFlow::tellChassisGone()
{
    // The page of a chassis that is gone is deleted once no dialog is open any more, and may go
    // while this message is open: the message belongs to the main window, and nothing of this
    // flow is touched after it.
    showBox(QMessageBox::Warning,
            pageText(QT_TRANSLATE_NOOP("SettingsView",
                                       "Ошибка восстановления резервной копии настроек")),
            tr("Устройство %1 %2 отключено: настройки из файла не восстановлены и не сохранены.")
                .arg(device.modelName(), device.serialNumberText()),
            page->window());
}
