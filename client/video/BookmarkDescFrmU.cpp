/*
 * Runs the description dialog as a blocking call on a nested event loop. ShowModal leaves a
 * pointer to its local loop in loop_, the button handlers set ModalResult and hide the form, and
 * FormHide quits the loop so that ShowModal can return the result.
 */
#include "client/video/BookmarkDescFrmU.h"

#include "client/core/AppUnits.h"
#include "client/screens/kit/Widgets.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBookmarkDescFrm* BookmarkDescFrm = nullptr;

using platform::ui::DialogButton;

namespace {

constexpr const char* kDesignedDescription = "my highlight";

}  // namespace

TBookmarkDescFrm::TBookmarkDescFrm() : TForgetsTyping(this) {
    SetCaption("Highlight Description");
    SetDesignedSize(292, 152);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    Label1 = new QLabel("Highlight Description", this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    BookmarkDescriptionEdit = MakeEdit(this, "BookmarkDescriptionEdit", 30);
    BookmarkDescriptionEdit->setMaxLength(kDescriptionMaxLength);
    BookmarkDescriptionEdit->setText(kDesignedDescription);
    SaveButton = MakeButton(this, "SaveButton", "Save", 30);
    CancelButton = MakeButton(this, "CancelButton", "Cancel", 30);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    column->addWidget(Label1);
    column->addWidget(BookmarkDescriptionEdit);
    column->addLayout(buttons);
    OnClick(SaveButton, [this] { SaveButtonClick(); });
    OnClick(CancelButton, [this] { CancelButtonClick(); });
}

TBookmarkDescFrm::~TBookmarkDescFrm() {
    if (loop_) loop_->quit();
}

void TBookmarkDescFrm::ForgetAccount() {
    BookmarkDescriptionEdit->setText(kDesignedDescription);
}

void TBookmarkDescFrm::FormCreate() {
    AppObj->ReportElapsedTime("TBookmarkDescFrm.FormCreate Begin");
}

void TBookmarkDescFrm::FormHide() {
    if (loop_) loop_->quit();
}

void TBookmarkDescFrm::SaveButtonClick() {
    // Set before Hide, because FormHide ends the loop and ShowModal then returns whatever
    // ModalResult holds.
    ModalResult = DialogButton::OK;
    Hide();
}

void TBookmarkDescFrm::CancelButtonClick() {
    ModalResult = DialogButton::Cancel;
    Hide();
}

std::string TBookmarkDescFrm::Description() const {
    return BookmarkDescriptionEdit->text().toStdString();
}

DialogButton TBookmarkDescFrm::ShowModal() {
    // Closing the window sets no result, so without this reset an OK from the showing before would
    // be returned.
    ModalResult = DialogButton::None;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    loop_ = &loop;
    Show();
    // If the form is already hidden again, its quit came too early to count: exec would start
    // afresh and wait for a hide that has already happened.
    if (Visible()) loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    return ModalResult;
}
