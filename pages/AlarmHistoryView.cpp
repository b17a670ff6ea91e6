/*
 * Builds the page that shows a chassis' alarms and wires its data path: log entries go into the
 * history model, the filter narrows them by activity and period, and the table shows the filter's
 * rows. The constructor does nearly all the work, and its order matters: widgets, then models,
 * then signals, then the load that starts reading. From then on the page is driven by signals
 * alone, and a single label tells the operator why the table is empty.
 */
#include "AlarmHistoryView.h"

#include "AlarmHistoryFilter.h"
#include "AlarmHistoryModel.h"
#include "EventLog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

AlarmHistoryView::AlarmHistoryView(EventLog *log, const QString &serial, QWidget *parent)
    : QWidget(parent)
    , history(new AlarmHistoryModel(this))
    , filtered(new AlarmHistoryFilter(this))
    , view(new QTableView(this))
    , activeOnly(new QCheckBox(tr("только активные"), this))
    , period(new QComboBox(this))
    , state(new QLabel(this))
    , chassis(new QLabel(this))
{
    setObjectName(QStringLiteral("alarmHistory"));
    auto *title = new QLabel(tr("Журнал аварий"), this);
    title->setObjectName(QStringLiteral("alarmHistoryHeader"));
    auto *backButton = new QPushButton(tr("Назад"), this);
    backButton->setObjectName(QStringLiteral("alarmHistoryBackBtn"));
    connect(backButton, &QPushButton::clicked, this, &AlarmHistoryView::back);

    // Each item carries its number of days as item data, and the handler below reads that rather
    // than the index, so periods can be added or reordered freely. "За всё время" carries 0.
    period->addItem(tr("за сутки"), 1);
    period->addItem(tr("за неделю"), 7);
    period->addItem(tr("за месяц"), 31);
    period->addItem(tr("за всё время"), 0);
    period->setCurrentIndex(1);
    // The default index was set before the handler is connected, so the filter has to be given the
    // same period by hand. Index 1 carries 7 days; change both together.
    filtered->setPeriodDays(7);
    connect(period, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { filtered->setPeriodDays(period->currentData().toInt()); });
    connect(activeOnly, &QCheckBox::toggled, filtered, &AlarmHistoryFilter::setActiveOnly);

    auto *top = new QHBoxLayout;
    top->addWidget(title);
    chassis->setObjectName(QStringLiteral("alarmHistoryChassis"));
    // The name takes the room up to "Назад", on one line where it fits; a long name in a narrow
    // page takes a second line rather than being cut. Beside a stretch, a wrapping label would be
    // given only its narrowest width and wrap even in a wide window.
    chassis->setWordWrap(true);
    chassis->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    top->addWidget(chassis, 1);
    top->addWidget(backButton);
    auto *filters = new QHBoxLayout;
    filters->addWidget(activeOnly);
    filters->addWidget(period);
    filters->addStretch();
    filters->addWidget(state);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(filters);
    layout->addWidget(view);

    // The models are attached before the header is set up: a resize mode for a single column can
    // only be given once that column exists in the header.
    filtered->setSourceModel(history);
    view->setModel(filtered);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // The texts that vary in length share what the fixed ones leave, elided (tooltips hold them).
    QHeaderView *header = view->horizontalHeader();
    // Sets the mode of every section, so it has to precede the two per-column calls, which it
    // would otherwise override.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(AlarmHistoryModel::StateColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(AlarmHistoryModel::EndedColumn, QHeaderView::Stretch);
    setStyleSheet(QStringLiteral("#alarmHistory { background-color: rgb(255, 255, 255); }"
                                 "#alarmHistoryHeader { font-size: 14pt; font-weight: 900;"
                                 " color: #3A6AB4; }"
                                 "#alarmHistoryChassis { font-size: 12pt; font-weight: 900;"
                                 " color: #3A6AB4; }"));

    // The label depends on the filtered row count, so whatever can change that count leads to
    // showState(): new entries, removed rows, another filter or a reset.
    connect(history, &AlarmHistoryModel::loaded, this, &AlarmHistoryView::showState);
    connect(filtered, &QAbstractItemModel::rowsInserted, this, &AlarmHistoryView::showState);
    connect(filtered, &QAbstractItemModel::rowsRemoved, this, &AlarmHistoryView::showState);
    connect(filtered, &QAbstractItemModel::modelReset, this, &AlarmHistoryView::showState);
    connect(filtered, &QAbstractItemModel::layoutChanged, this, &AlarmHistoryView::showState);
    // Connected before the load begins, so an entry written while the files are being read reaches
    // the model too.
    connect(log, &EventLog::written, history, &AlarmHistoryModel::addEntry);
    history->load(log->logsDirectory(), serial, log->openFilePath());
    // Shows the reading notice at once, without waiting for a model signal.
    showState();
}

void AlarmHistoryView::setChassis(const QString &title)
{
    chassis->setText(title);
}

// Loading is tested first, so a table still empty during the read is not reported as having no
// alarms. The count is the filter's: with no active alarm and "только активные" ticked, the notice
// appears although the history has records. Once rows are shown the old text stays in the label,
// which is merely hidden.
void AlarmHistoryView::showState()
{
    if (history->isLoading())
        state->setText(tr("Журнал читается…"));
    else if (filtered->rowCount() == 0)
        state->setText(tr("Аварий нет"));
    state->setVisible(history->isLoading() || filtered->rowCount() == 0);
}
