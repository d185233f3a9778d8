// The hourglass holder: what it sets, what it puts back and when.

#include "client/core/SmartCursor.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <vector>

using platform::ui::crArrow;
using platform::ui::crDefault;
using platform::ui::crHandPoint;
using platform::ui::crHourGlass;

namespace {

// A cursor service that remembers every cursor set on it.
class RecordingCursorService : public platform::ui::CursorService {
public:
    // The initial cursor is not recorded, so the list holds SetCursor calls only.
    explicit RecordingCursorService(int initial) : current_(initial) {}
    int Cursor() const override { return current_; }
    void SetCursor(int cursor) override {
        current_ = cursor;
        set.push_back(cursor);
    }
    std::vector<int> set;

private:
    int current_;
};

TEST(SmartCursor, HoldsTheHourglassUntilTheLastReferenceGoes) {
    RecordingCursorService service(crHandPoint);
    std::shared_ptr<ISmartCursor> holder = TSmartCursor::HourGlass(&service);
    EXPECT_EQ(service.Cursor(), crHourGlass);
    std::shared_ptr<ISmartCursor> copy = holder;
    // Drops one of two references. The old cursor returns when the last one goes, whichever
    // variable that is.
    holder.reset();
    EXPECT_EQ(service.Cursor(), crHourGlass) << "a copy still holds it";
    copy.reset();
    EXPECT_EQ(service.Cursor(), crHandPoint);
    EXPECT_EQ(service.set, (std::vector<int>{crHourGlass, crHandPoint}));
}

TEST(SmartCursor, NestedHoldersUnwindLastInFirstOut) {
    RecordingCursorService service(crArrow);
    {
        const auto outer = TSmartCursor::HourGlass(&service);
        {
            const auto inner = TSmartCursor::HourGlass(&service);
            EXPECT_EQ(service.Cursor(), crHourGlass);
        }
        EXPECT_EQ(service.Cursor(), crHourGlass)
            << "the inner holder puts back the outer's hourglass";
    }
    EXPECT_EQ(service.Cursor(), crArrow) << "the outer holder puts back what was there before";
    // Outer sets the hourglass over the arrow, inner sets it over the hourglass, inner puts the
    // hourglass back, outer puts the arrow back: four calls.
    EXPECT_EQ(service.set, (std::vector<int>{crHourGlass, crHourGlass, crHourGlass, crArrow}));
}

TEST(SmartCursor, WithoutACursorServiceNothingHappens) {
    // The holder is also destroyed at the end of this test, which must work without a service to
    // restore on.
    const auto holder = TSmartCursor::HourGlass(nullptr);
    EXPECT_NE(holder, nullptr);  // still a holder the caller can keep
}

TEST(SmartCursor, OverTheApplicationCursorShowsTheWaitCursorAndLeavesNoOverrideBehind) {
    platform::ui::CursorService* service = platform::ui::PlatformCursorService();
    ASSERT_NE(service, nullptr);
    // An override left by an earlier test would make the checks at the end meaningless.
    ASSERT_EQ(service->Cursor(), crDefault);
    {
        const auto outer = TSmartCursor::HourGlass();
        {
            const auto inner = TSmartCursor::HourGlass();
            // Qt returns null when no override is active, so this must hold before the shape is
            // read.
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Qt stacks override cursors. Null here means each one set was also removed; an ordinary arrow
    // left as override would fail.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(service->Cursor(), crDefault);
}

}  // namespace
