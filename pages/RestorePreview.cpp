/*
 * Builds the whole dialog in one constructor: a sentence with the number of changes, a table with
 * one row per change, a list of what will be left out, and two buttons. The data is copied into
 * the widgets as text, so nothing refers to the caller's lists afterwards. The dialog applies
 * nothing itself: the buttons only end exec() with Accepted or Rejected, and
 * RestoreFlow::confirm() turns that into its answer.
 */
#include "RestorePreview.h"

#include <QtCore/QDir>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// The order must match both the header labels and the cells list below, which are filled by
// position; ColumnCount stays last so that it equals the number of columns, 5.
enum Column { SlotColumn, ModuleColumn, SettingColumn, BeforeColumn, AfterColumn, ColumnCount };

} // namespace

RestorePreview::RestorePreview(const QVector<SettingChange> &changes, const QStringList &shortfalls,
                               const QString &fileName, const QString &deviceText, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("restorePreview"));
    setWindowTitle(tr("Восстановление настроек"));
    setModal(true);

    // tr() fills in %n first; the two-argument arg() then replaces %1 and %2 in one pass, so a
    // file name that itself contains "%2" is shown as it is.
    auto *text
        // The count in parentheses reads right with any number in Russian; English words it
        // in the singular or the plural.
        = new QLabel(tr("Восстановление из файла «%1» изменит в устройстве %2 настройки (%n):",
                        nullptr, int(changes.size()))
                         .arg(QDir::toNativeSeparators(fileName), deviceText),
                     this);
    text->setObjectName(QStringLiteral("previewText"));
    text->setWordWrap(true);

    auto *table = new QTableWidget(changes.size(), ColumnCount, this);
    table->setObjectName(QStringLiteral("changes"));
    table->setHorizontalHeaderLabels(
        {tr("Слот"), tr("Модуль"), tr("Настройка"), tr("Сейчас"), tr("После восстановления")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    for (int row = 0; row < changes.size(); ++row) {
        const SettingChange &change = changes.at(row);
        // A control module change belongs to no single slot, so its slot cell stays empty.
        const QStringList cells {
            change.isControlModule() ? QString() : QString::number(change.slot),
            change.moduleName,
            change.settingName(),
            change.valueText(change.before),
            change.valueText(change.after),
        };
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            if (column == SlotColumn)
                item->setTextAlignment(Qt::AlignCenter);
            table->setItem(row, column, item);
        }
    }
    // Measured only now, because the widths come from the cells filled above.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);

    // Said before anything is sent: after "Применить" the rest is stored in the chassis.
    auto *shortfallText
        = new QLabel(tr("Не будет восстановлено (%n):", nullptr, int(shortfalls.size())), this);
    shortfallText->setObjectName(QStringLiteral("shortfallsText"));
    auto *shortfallList = new QListWidget(this);
    shortfallList->setObjectName(QStringLiteral("shortfalls"));
    shortfallList->addItems(shortfalls);
    shortfallList->setSelectionMode(QAbstractItemView::NoSelection);
    shortfallList->setFocusPolicy(Qt::NoFocus);
    // Hidden widgets take no room in the layout, so without shortfalls the table gets their space.
    shortfallText->setVisible(!shortfalls.isEmpty());
    shortfallList->setVisible(!shortfalls.isEmpty());

    auto *buttons = new QDialogButtonBox(this);
    apply = buttons->addButton(tr("Применить"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("applyBtn"));
    cancel = buttons->addButton(tr("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    apply->setDefault(true);
    apply->setFocus();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    // With the list shown, spare height is split about 2 to 1: of 300 pixels the table gets some
    // 200.
    layout->addWidget(table, 2);
    layout->addWidget(shortfallText);
    layout->addWidget(shortfallList, 1);
    layout->addWidget(buttons);
    resize(640, shortfalls.isEmpty() ? 420 : 520);
}
