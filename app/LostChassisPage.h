#pragma once

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

// The page a chassis' tab keeps once the chassis stops answering: who it is, since when it has
// been silent and the alarms it had then, until it answers again (its tab takes it back) or the
// operator closes the tab. An alarm must not leave the window because its chassis went silent.
class LostChassisPage : public QWidget
{
    Q_OBJECT
public:
    // `title` names the chassis as the operator knows it (ChassisTitle); `alarms`, one line per
    // slot in alarm when the chassis went silent.
    LostChassisPage(const QString &model, const QString &serialNumber, const QString &title,
                    const QDateTime &since, const QStringList &alarms, QWidget *parent = nullptr);

    QString model() const { return modelName; }
    QString serialNumber() const { return serial; }
    QString title() const { return chassisTitle; }
    QDateTime since() const { return lostAt; }
    // Whether a slot was in alarm when the chassis went silent: such a tab gives way to no other
    // chassis, only to the operator.
    bool hasAlarms() const { return alarmed; }

Q_SIGNALS:
    void closeRequested();

private:
    QString modelName;
    QString serial;
    QString chassisTitle;
    QDateTime lostAt;
    bool alarmed;
};
