#pragma once
// Event banner: the picture stored with the main list's current event, scaled with its aspect
// kept; it follows the list's current row.

#include "client/screens/kit/ToolBarScreen.h"

#include <QImage>

class QLabel;
class QToolButton;

class TBannerFrm : public TMenuScreen {
public:
    TBannerFrm();
    ~TBannerFrm() override;

    QLabel* EName = nullptr;  // the tool bar's title
    QLabel* Banner = nullptr;
    QToolButton* BannerBackBtn = nullptr;
    // Back to the main screen, whose showing closes its menu and shows its event tabs.
    void BannerBackBtnClick() { BackBtnClick(); }

    // The picture of the current wEvents row, decoded once per row change; null when the row
    // has none or its bytes are no picture.
    const QImage& Picture() const { return picture_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TakeCurrentRow();
    void ShowScaled();
    QImage picture_;
};

extern TBannerFrm* BannerFrm;
