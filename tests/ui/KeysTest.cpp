/*
 * Checks the translation of Qt keys into the numeric codes that handlers compare, and the hook
 * that lets a handler see a key before the control does. The handler gets the code by reference:
 * setting it to keys::None uses the key up, and leaving it alone passes the key on to the control.
 */
#include "platform/ui/Keys.h"

#include "UiTestSupport.h"
#include "platform/ui/KeyDownHook.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace platform::ui;

namespace {

// Return and Enter share 13, and Tab and Backtab share 9, so a handler cannot tell them apart by
// the code. Keys without a code, here Menu and Meta, give 0.
TEST(KeyCodes, QtKeysMapToTheCodesHandlersCompare) {
    const std::pair<int, int> cases[] = {
        {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},  {Qt::Key_Tab, 9},    {Qt::Key_Backtab, 9},
        {Qt::Key_Back, 137},  {Qt::Key_Escape, 27}, {Qt::Key_A, 'A'},    {Qt::Key_Z, 'Z'},
        {Qt::Key_0, '0'},     {Qt::Key_F1, 112},    {Qt::Key_F12, 123},  {Qt::Key_Left, 37},
        {Qt::Key_Down, 40},   {Qt::Key_Delete, 46}, {Qt::Key_Shift, 16}, {Qt::Key_Menu, 0},
        {Qt::Key_Meta, 0},
    };
    for (auto [qtKey, code] : cases) {
        EXPECT_EQ(keys::FromQtKey(qtKey), code) << "Qt key 0x" << std::hex << qtKey;
    }
}

class KeyDownHookTest : public uitest::UiTest {};

TEST_F(KeyDownHookTest, EnterHandledOnAButtonDoesNotClickItAsWell) {
    // A button that clicks on Enter by itself (auto-default) would otherwise act twice.
    QWidget window;
    auto* button = new QPushButton("Sign in", &window);
    button->setAutoDefault(true);
    int clicks = 0;
    int enters = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    OnKeyDown(button, [&](int& key, Qt::KeyboardModifiers) {
        if (key == keys::Return) {
            ++enters;
            // Marks the key as used; otherwise the auto-default button would also click on it.
            key = keys::None;
        }
    });

    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(clicks, 0);

    QTest::keyClick(button, Qt::Key_Space);  // not handled: the button does its own thing
    EXPECT_EQ(clicks, 1);
}

TEST_F(KeyDownHookTest, KeysTheHandlerLeavesReachTheControl) {
    QLineEdit edit;
    std::vector<int> seen;
    OnKeyDown(&edit, [&](int& key, Qt::KeyboardModifiers) { seen.push_back(key); });

    QTest::keyClicks(&edit, "ab");
    QTest::keyClick(&edit, Qt::Key_Tab);

    EXPECT_EQ(edit.text(), "ab");
    // Codes name keys, not characters, so typing a small "a" is seen as 'A' while the edit still
    // receives "ab".
    EXPECT_EQ(seen, (std::vector<int>{'A', 'B', keys::Tab}));
}

// A handler that throws has not used the key up, so the edit must still get its "x".
TEST_F(KeyDownHookTest, ExceptionInTheHandlerIsShownAndTheKeyStillArrives) {
    QLineEdit edit;
    OnKeyDown(&edit,
              [](int&, Qt::KeyboardModifiers) { throw std::runtime_error("Key down failed"); });
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{"Key down failed"});
    EXPECT_EQ(edit.text(), "x");
}

}  // namespace
