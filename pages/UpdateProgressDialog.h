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
    // Opens over the middle of its window, whole on that window's screen.
    void showEvent(QShowEvent *event) override;
    // It grows with its stage's text: it stays over the middle unless the operator moved it.
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void placeOverWindow();

    QPoint placedAt;
    bool placed = false;
};
