#pragma once
// A read-only grid over a dataset: one column per listed field, the rows of the dataset as it is
// now. It follows every reopen of the dataset (AfterOpen, AfterClose), even when several grids
// show the same shared dataset, and reads only the cells it paints.

#include <QString>
#include <QTableView>

#include <memory>
#include <string>
#include <vector>

namespace platform::db {
class Dataset;
}

struct GridColumn {
    std::string field;
    std::string title;
    int width = 64;
    bool centred = false;
    int decimals = -1;  // fixed decimals of a floating-point field; -1: as few as needed
};

class DatasetGridModel;
class QLabel;

class TDatasetGrid : public QTableView {
public:
    TDatasetGrid(QWidget* parent, const char* name, platform::db::Dataset& dataset,
                 std::vector<GridColumn> columns);
    ~TDatasetGrid() override;

    // The highest row whose cells were read for painting (-1: none yet).
    int HighestRowRead() const;
    // The one line of plain text shown under the titles while the open dataset has no row;
    // none when empty (the default).
    void SetEmptyNote(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitColumns();
    void Reopened(bool sameStatement);
    void Closing();
    void ShowEmptyNoteWhenEmpty();

    platform::db::Dataset& dataset_;
    std::unique_ptr<DatasetGridModel> model_;
    int scrollBeforeClose_ = 0;
    bool fitting_ = false;
    QString emptyText_;
    QLabel* emptyNote_ = nullptr;
};
