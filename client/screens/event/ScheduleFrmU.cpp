/*
 * Shows the current event's schedule in a one-column grid without headers, sized so that eight
 * rows fill the view. Each showing refreshes the schedule through AppObj and then fits the rows;
 * each resize fits them again.
 */
#include "client/screens/event/ScheduleFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/kit/DatasetGrid.h"
#include "client/screens/kit/Widgets.h"

#include <QHeaderView>

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TScheduleFrm* ScheduleFrm = nullptr;

namespace {

constexpr int kRowsInView = 8;

}  // namespace

TScheduleFrm::TScheduleFrm() : THubScreen("Schedule") {
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ScheduleGrid = new TDatasetGrid(Body(), "ScheduleGrid", DoruMod->wSchedule,
                                    {{"COMMENTS", "", 780, false}});
    ScheduleGrid->horizontalHeader()->hide();
    ScheduleGrid->horizontalHeader()->setStretchLastSection(true);
    ScheduleGrid->verticalHeader()->hide();
    ScheduleGrid->setWordWrap(true);
    ScheduleGrid->setTextElideMode(Qt::ElideNone);
    layout->addWidget(ScheduleGrid, 1);
    layout->addWidget(MakeBottomToolBar(Body(), "EventBtn", "Event", EventBtn));
    OnClick(EventBtn, [this] { EventBtnClick(); });
}

void TScheduleFrm::FormShow() {
    // The refresh comes first because FitRows sets heights for the rows the model holds at that
    // moment.
    AppObj->RefreshSchedule();
    FitRows();
}

void TScheduleFrm::resizeEvent(QResizeEvent* event) {
    THubScreen::resizeEvent(event);
    FitRows();
}

// Eight entries fill the view, each as tall as an eighth of it.
void TScheduleFrm::FitRows() {
    // A viewport 600 pixels high gives rows of 75; one under 8 pixels would give 0, which is
    // raised to 1.
    const int rowHeight = std::max(1, ScheduleGrid->viewport()->height() / kRowsInView);
    QHeaderView* rows = ScheduleGrid->verticalHeader();
    // Without this the header's own minimum size could keep rows taller than an eighth of a small
    // view.
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    for (int row = 0; row < ScheduleGrid->model()->rowCount(); ++row)
        ScheduleGrid->setRowHeight(row, rowHeight);
}
