#pragma once
// Fixture of the archive-screen tests: the data module on a fresh demo database, demo@ signed in,
// the Winter Barrel Finals (producer 1, event 3) as the current event on the local streaming
// server, and the archive screen made but not shown. The list address is the test's choice.

#include "client/core/AppUnits.h"
#include "client/core/TimingLog.h"
#include "client/screens/event/EventFrmU.h"
#include "client/shell/MainFrmU.h"
#include "client/video/BookmarkDescFrmU.h"
#include "client/video/HighlightsFrmU.h"
#include "client/video/LiveFrmU.h"
#include "client/video/VODFrmU.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/Guard.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/FormTesting.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace videotest {

using clienttest::DestroyForm;
using clienttest::RunUntil;

// The dialog's answer for the next modal showing: the text typed and Save, or Cancel. A dialog
// still open after ten seconds is cancelled, so no test waits for ever.
inline void AnswerDescriptionDialog(bool save, const std::string& text = {}) {
    QTimer::singleShot(0, [save, text] {
        if (!BookmarkDescFrm || !BookmarkDescFrm->Visible()) return;
        if (save) {
            BookmarkDescFrm->BookmarkDescriptionEdit->setText(QString::fromStdString(text));
            BookmarkDescFrm->SaveButton->click();
        } else {
            BookmarkDescFrm->CancelButton->click();
        }
    });
    QTimer::singleShot(10000, [] {
        if (BookmarkDescFrm && BookmarkDescFrm->Visible()) BookmarkDescFrm->CancelButtonClick();
    });
}

class VODFrmTest : public ::testing::Test {
protected:
    // The list address the data module reads from the settings.
    virtual std::string ListBase() const { return "http://127.0.0.1:8080"; }

    void SetUp() override {
        SetTimingLogSink([this](const std::string& line) { timingLines.push_back(line); });
        const std::string base = ListBase();
        fx = std::make_unique<coretest::DataModuleFixture>(
            "vodfrm", true, [&base](InstallSettings& s) { s.archiveListUrl = base; });
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);
        AppObj->Email = coretest::kDemoEmail;
        AppObj->RName = "Dana Demo";
        AppObj->ProducerID = 1;
        AppObj->Association = "TBRA";
        AppObj->Event = 3;
        AppObj->EName = "Winter Barrel Finals";
        AppObj->Media_Host = "127.0.0.1";
        AppObj->Media_Port = 1935;
        platform::ui::CreateForm(VODFrm);
    }

    void TearDown() override {
        DestroyForm(BookmarkDescFrm);
        DestroyForm(HighlightsFrm);
        DestroyForm(VODFrm);
        DestroyForm(EventFrm);
        DestroyForm(LiveFrm);
        DestroyForm(MainFrm);
        fx.reset();
        SetTimingLogSink({});
    }

    // Chooses item i of the archive chooser as the user does: focus entry, then the choice; what
    // the choice throws goes to the default handler (the recorded boxes).
    void Choose(int i) {
        VODFrm->VodComboEnter();
        VODFrm->VodCombo->setCurrentIndex(i);
        platform::ui::Guard([] { VODFrm->VodComboChange(); });
    }

    std::vector<std::string> Messages() const { return fx->dialogs->Texts(); }

    std::unique_ptr<coretest::DataModuleFixture> fx;
    std::vector<std::string> timingLines;
};

}  // namespace videotest
