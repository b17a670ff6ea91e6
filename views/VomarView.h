#pragma once

#include "ModuleView.h"

#include <memory>

class Vomar;

namespace Ui {
class VomarView;
}

// The page of a Vomar: frequency, channel, diagnostics and, on a Tarsel-X, the threshold level.
class VomarView : public ModuleView
{
    Q_OBJECT
public:
    VomarView(Vomar *module, QWidget *parent = nullptr);
    ~VomarView() override;

private:
    std::unique_ptr<Ui::VomarView> ui;
    QPointer<Vomar> vomar;
};
