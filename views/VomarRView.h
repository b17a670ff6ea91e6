#pragma once

#include "ModuleView.h"

#include <memory>

class VomarR;

namespace Ui {
class VomarRView;
}

// The page of a Vomar-R: besides the common settings its volume, and its RDS and stereo
// indication as the chassis reports them.
class VomarRView : public ModuleView
{
    Q_OBJECT
public:
    VomarRView(VomarR *module, QWidget *parent = nullptr);
    ~VomarRView() override;

private Q_SLOTS:
    void onVolumeEditingFinished();
    void onRdsChanged(bool state);
    void onStereoChanged(bool state);

private:
    std::unique_ptr<Ui::VomarRView> ui;
    QPointer<VomarR> vomarR;
};
