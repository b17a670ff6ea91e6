#pragma once

#include <QtWidgets/QWidget>
#include <array>
#include <memory>

class Device;
class Module;
class QButtonGroup;
class QDateTime;

namespace Ui {
class MiniView;
}

// The compact overview of one chassis shown on its tab: name, status badge, and per slot a level
// scale, a dBuV reading and the control-module selector. It only follows the model's signals; its
// one output is the operator's request for another control module.
class MiniView : public QWidget
{
    Q_OBJECT
public:
    explicit MiniView(Device *device);
    ~MiniView() override;

    // Marks the title of a simulated chassis, so a demo is never mistaken for a real plant.
    void setSimulated(bool simulated);
    // Marks put before the name by the main window (unsaved changes), with their explanation as
    // the name's tooltip.
    void setTitleMarker(const QString &marker, const QString &explanation);
    // The chassis stopped answering at `since`: the overview keeps what it showed last, says so
    // in its badge and takes no more choices of the control module.
    void setLost(const QDateTime &since);
    bool isLost() const { return lost; }
    // The forms of the overview, for a window that cannot show every overview whole. Compact:
    // short level bars, no dBuV row and no rules, a thin status badge; tight: compact without the
    // row of slot numbers (each column's tooltip names its slot). Name, status, levels and the
    // control module stay in every form.
    enum class Form { Full, Compact, Tight };
    void setForm(Form form);
    Form form() const { return shownForm; }
    bool isCompact() const { return shownForm != Form::Full; }
    // The height each form asks for, measured once the view is built.
    int heightOf(Form form) const { return formHeights[int(form)]; }

Q_SIGNALS:
    void controlModuleChanged(int slot);
    // The view took another size for what it shows now (a slot's number in bold once in alarm,
    // a longer badge): a tab bar measures its tab by the button's size when the button is set.
    void resized();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    void onCurrentButtonChanged(int id);
    void onModuleReplaced(Module *module);
    void onControlModuleChanged(int slot);
    void onErrorsChanged(bool isError);

private:
    void showName(const QString &name);
    // The name takes the room its label is given and no more: the window sizes the tabs by
    // their overviews, so a long name is cut with an ellipsis (whole in the tooltip) instead
    // of widening every tab or running under the badge.
    void fitName();
    // The slot's number column and the badge follow its module's state: the badge names the
    // slots in alarm, which the table may show only after scrolling.
    void showSlotState(const Module *module);
    void showBadge();
    QString slotTip(int slot) const;
    // The view at the size its contents ask for; the hint it was fitted to is kept.
    void fitToHint();

    // The device is read only while the view is built; afterwards its name comes with its signal.
    QString name;
    bool simulated = false;
    bool lost = false;
    Form shownForm = Form::Full;
    bool showDb = true;
    std::array<int, 3> formHeights {};
    QSize fittedHint;
    QString marker;
    QString markerExplanation;
    std::unique_ptr<Ui::MiniView> ui;
    QButtonGroup *group;
    // The device re-reports every module on each configuration; one level connection per slot
    // keeps a kept module from being followed twice.
    std::array<QMetaObject::Connection, 16> levelConnections;
    std::array<QMetaObject::Connection, 16> stateConnections;
    // The state name of each slot in alarm; empty when normal.
    std::array<QString, 16> alarms;
    bool deviceInError = false;
};
