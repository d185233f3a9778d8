#pragma once
// Fixture of the sign-in and agreement screen tests: the data module on a fresh database with the
// demo data, the splash form (through which closing the data module ends the program), the main
// form and a sign-in form that has not been shown yet. Timing lines are collected, not printed.

#include "client/core/TimingLog.h"
#include "client/shell/EulaFrmU.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "client/shell/SplashScreenFrmU.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/FormTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace logontest {

using clienttest::DestroyForm;
using clienttest::RunUntil;

// Signs the demo password's account in and shows the main screen, as the screens behind the menu
// start; false when the sign-in fails.
inline bool SignInToMainScreen(const std::string& email = coretest::kDemoEmail) {
    platform::ui::CreateForm(LogonFrm);
    platform::ui::CreateForm(MainFrm);
    AppObj->Email = email;
    AppObj->UPassword = coretest::kDemoPassword;
    if (!AppObj->SignIn()) return false;
    MainFrm->Show();
    return true;
}

// Makes the window the active one, so that focus changes send their focus events.
inline void Activate(QWidget* window) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
}

// A key press and release delivered to the control that has the focus, as the keyboard would.
inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no control has the focus";
    QTest::keyClick(target, key, modifiers);
}

inline void TypeText(const std::string& text) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no control has the focus";
    QTest::keyClicks(target, QString::fromStdString(text));
}

inline void Click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// On the box itself: the centre of a wide check box may lie beyond its text.
inline void ClickCheckBox(QWidget* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

class LogonFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ui::Application::ResetTerminatedForTesting();
        SetTimingLogSink([this](const std::string& line) { timingLines.push_back(line); });
        fx = std::make_unique<coretest::DataModuleFixture>("logon");
        platform::ui::CreateForm(SplashScreenForm);
        platform::ui::CreateForm(MainFrm);
        platform::ui::CreateForm(LogonFrm);
    }

    void TearDown() override {
        DestroyForm(EulaFrm);
        DestroyForm(LogonFrm);
        DestroyForm(MainFrm);
        DestroyForm(SplashScreenForm);
        fx.reset();
        platform::ui::Application::ProcessMessages();  // a posted end of the loop goes nowhere
        platform::ui::Application::ResetTerminatedForTesting();
        SetTimingLogSink({});
    }

    // A sign-in form as the start-up sequence leaves it: created, never shown.
    void RecreateLogonForm() {
        DestroyForm(LogonFrm);
        platform::ui::CreateForm(LogonFrm);
    }

    // The e-mail, password and choice that LoadIni would have read from the settings file.
    static void StoreSettings(const std::string& email, const std::string& password,
                              bool stayLoggedIn) {
        AppObj->Email = email;
        AppObj->UPassword = password;
        AppObj->StayLoggedIn = stayLoggedIn;
    }

    int TimingLinesWith(const std::string& text) const {
        return static_cast<int>(std::count_if(
            timingLines.begin(), timingLines.end(),
            [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    std::unique_ptr<coretest::DataModuleFixture> fx;
    std::vector<std::string> timingLines;
};

}  // namespace logontest
