/*
 * Builds one module over a DeviceState of its own and turns the signals it emits into text, so
 * that a test can compare a whole sequence at once. The constructor fills the slot's
 * configuration, creates the module from it and then connects the log, so `events` starts empty. A
 * test drives `module` or changes the stored configuration through slot(), and reads `events`
 * afterwards. describe() gives the settled values instead of the path to them.
 */
#pragma once

#include "DeviceState.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "VomarR.h"
#include "VomarX.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>

// One module of a given type code in slot 3 of a state of its own, with a log of every signal it
// emits, in order, as text.
struct ModuleFixture
{
    static constexpr int Slot = 3;

    // Type and frequency go into the slot before create(), so the module never sees the slot half
    // set up.
    explicit ModuleFixture(quint8 type, quint32 kHz = 0)
    {
        state.config.slots[Slot].setModuleType(type);
        state.config.slots[Slot].setFrequency(kHz);
        module = ModuleFabric().create(type, Slot, state);
        watch();
    }

    SlotConfig &slot() { return state.config.slots[Slot]; }

    // The lambdas hold `this`, so the fixture must stay at its address once built.
    void watch()
    {
        Module *m = module.get();
        QObject::connect(m, &Module::frequencyChanged, [this] { events << "frequency"; });
        QObject::connect(m, &Module::channelChanged,
                         [this](const QString &name) { events << "channel " + name; });
        QObject::connect(m, &Module::diagnosticChanged,
                         [this](bool on) { events << QStringLiteral("diagnostic %1").arg(on); });
        QObject::connect(m, &Module::signalLevelChanged, [this](int scale, int level) {
            events << QStringLiteral("signal %1 %2").arg(scale).arg(level);
        });
        QObject::connect(m, &Module::thresholdLevelChanged, [this](int index) {
            events << QStringLiteral("threshold %1").arg(index);
        });
        QObject::connect(m, &Module::errorsChanged, [this] { events << "errors"; });
        // The cast gives null for other classes, so only a VomarX gets these two connections. The
        // events carry the enum's number.
        if (auto *x = qobject_cast<VomarX *>(m)) {
            QObject::connect(x, &VomarX::videoStandartChanged, [this](VomarX::VideoStandart v) {
                events << QStringLiteral("video %1").arg(v);
            });
            QObject::connect(x, &VomarX::soundStandartChanged, [this](VomarX::SoundStandart s) {
                events << QStringLiteral("sound %1").arg(s);
            });
        }
        if (auto *r = qobject_cast<VomarR *>(m)) {
            QObject::connect(r, &VomarR::rdsChanged,
                             [this](bool on) { events << QStringLiteral("rds %1").arg(on); });
            QObject::connect(r, &VomarR::stereoChanged,
                             [this](bool on) { events << QStringLiteral("stereo %1").arg(on); });
            QObject::connect(r, &VomarR::volumeChanged,
                             [this](int v) { events << QStringLiteral("volume %1").arg(v); });
        }
    }

    DeviceState state;
    QStringList events;
    // Declared last and so destroyed first, while `state` and `events` still exist.
    std::unique_ptr<Module> module;
};

// A module's settings in one line, for comparing what a restore or a visitor left behind.
inline QString describe(const Module &module)
{
    QString text = QStringLiteral("%1 kHz, threshold %2, diagnostic %3")
                       .arg(module.frequency())
                       .arg(module.thresholdLevel())
                       .arg(module.diagnostic() ? "on" : "off");
    // A module that is neither VomarX nor VomarR keeps just the common part of the line.
    if (auto *x = qobject_cast<const VomarX *>(&module))
        text += QStringLiteral(", video %1, sound %2")
                    .arg(QVariant::fromValue(x->videoStandart()).toString(),
                         QVariant::fromValue(x->soundStandart()).toString());
    if (auto *r = qobject_cast<const VomarR *>(&module))
        text += QStringLiteral(", volume %1").arg(r->volume());
    return text;
}
