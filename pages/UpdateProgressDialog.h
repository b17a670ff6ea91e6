#pragma once

#include <QtWidgets/QProgressDialog>

// The modal progress dialog of a firmware update. An update, once started, runs to its end on the
// chassis, so nothing the operator does closes the dialog: not Escape, not its close button, not
// the window manager. The flow that owns it deletes it when the update has ended.
class UpdateProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    explicit UpdateProgressDialog(QWidget *parent);

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
