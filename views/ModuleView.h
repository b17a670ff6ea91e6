#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <utility>

class Module;
class QComboBox;
class QDoubleSpinBox;

// The common part of a module's settings page. It binds the widgets of its subclass's form, found
// by object name, to the module: writes every change of the operator straight into the module and
// then says so through settingsChanged or thresholdLevelChanged; the chassis' settings page decides
// what to send. The module is not owned and must outlive the view.
class ModuleView : public QWidget
{
    Q_OBJECT
public:
    explicit ModuleView(Module *module, QWidget *parent = nullptr);
    ~ModuleView() override;

    // The chassis the module sits in, named beside the module (ChassisTitle).
    void setChassis(const QString &title);

Q_SIGNALS:
    void back();
    // A setting of the module's configuration changed; the module already holds it.
    void settingsChanged();
    void thresholdLevelChanged();

protected Q_SLOTS:
    // Called once by the subclass after it has built its form and filled its threshold entries.
    void setup();
    // The threshold entries 1 to 9 with the dBuV each stands for.
    void setupThresholdLevels();
    void onFrequencyEditingfinished();
    void onDiagnosticCurrentindexchanged(int value);
    void onChannelCurrentindexchanged(const QString &value);
    void onThresholdlevelCurrentindexchanged(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // Escape takes back an edit not yet finished; with none, it goes back, as "Назад" does.
    void keyPressEvent(QKeyEvent *event) override;
    // Returns a field holding a typed or stepped value not yet finished to the value it showed,
    // so that leaving the page does not send it; false when no field holds one. A subclass with
    // fields of its own adds them.
    virtual bool discardUnfinishedEdit();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showChannel(const QString &name);
    void showFrequency();

    // Guarded: should the device put another module into the slot while the page is open, a late
    // edit finds no module rather than a freed one.
    QPointer<Module> module;
    QDoubleSpinBox *frequency = nullptr;
    std::pair<double, double> frequencyRange; // what the form lets the operator choose
    double shownFrequency = 0; // the box's value as it last showed the module
    bool frequencyChosen = false; // typed or stepped since the box last showed the module
    QComboBox *channel = nullptr;
    QComboBox *diagnostic = nullptr;
    QComboBox *thresholdLevel = nullptr;
};
