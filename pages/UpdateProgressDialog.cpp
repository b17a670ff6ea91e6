#include "UpdateProgressDialog.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>

UpdateProgressDialog::UpdateProgressDialog(QWidget *parent)
    : QProgressDialog(parent, Qt::Window | Qt::WindowTitleHint)
{ }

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
