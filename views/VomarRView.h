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

protected:
    bool discardUnfinishedEdit() override;

private Q_SLOTS:
    void onVolumeEditingFinished();
    void onRdsChanged(bool state);
    void onStereoChanged(bool state);

private:
    std::unique_ptr<Ui::VomarRView> ui;
    QPointer<VomarR> vomarR;
    int shownVolume = 0; // the volume box's value as it last showed the module or a finished edit
    bool volumeTyped = false; // typed or stepped since then
    bool volumeDiscarded = false; // taken back by Escape: leaving the box now sends nothing
};
