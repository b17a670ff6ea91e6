#include "UpdateProgressDialog.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>

UpdateProgressDialog::UpdateProgressDialog(QWidget *parent)
    : QProgressDialog(parent, Qt::Window | Qt::WindowTitleHint)
{ }

void UpdateProgressDialog::showEvent(QShowEvent *event)
{
    QProgressDialog::showEvent(event);
    if (!event->spontaneous())
        placeOverWindow();
}

void UpdateProgressDialog::resizeEvent(QResizeEvent *event)
{
    QProgressDialog::resizeEvent(event);
    if (placed && isVisible() && pos() == placedAt)
        placeOverWindow();
}

void UpdateProgressDialog::placeOverWindow()
{
    if (!parentWidget())
        return;
    // Placed by the program, not left to the window manager: the dialog shows before its label
    // has its final size, and a manager may put a window it cannot place at the screen's corner.
    QWidget *host = parentWidget()->window();
    QRect frame = frameGeometry();
    frame.moveCenter(host->frameGeometry().center());
    if (QScreen *screen = host->screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveRight(qMin(frame.right(), room.right()));
        frame.moveBottom(qMin(frame.bottom(), room.bottom()));
        frame.moveLeft(qMax(frame.left(), room.left()));
        frame.moveTop(qMax(frame.top(), room.top()));
    }
    move(frame.topLeft());
    placedAt = frame.topLeft();
    placed = true;
}

// Escape and a closed window end in reject(); hidden, the dialog would free the program for a
// second update of a chassis that is still being flashed.
void UpdateProgressDialog::reject() { }

void UpdateProgressDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QProgressDialog::keyPressEvent(event);
}

// QProgressDialog turns a close into cancel(), which hides the dialog even without a cancel
// button.
void UpdateProgressDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
