/*
 * Checks the cursor service against Qt's override cursor, which is what the user sees. The
 * service's value and Qt's override belong to the whole process, so the tests go back to crDefault
 * with no override before they end.
 */
#include "platform/ui/Cursor.h"

#include "UiTestSupport.h"

#include <QCursor>
#include <QGuiApplication>

using namespace platform::ui;

namespace {

// The way the client's hourglass holder uses the service: keep the cursor, set the hourglass,
// put the kept one back at the end of the scope.
class HourGlassHolder {
public:
    explicit HourGlassHolder(CursorService* service) : service_(service) {
        if (service_) {
            // Read before the hourglass is set; the other way round the holder would keep the
            // hourglass and put that back for good.
            kept_ = service_->Cursor();
            service_->SetCursor(crHourGlass);
        }
    }
    ~HourGlassHolder() {
        if (service_) service_->SetCursor(kept_);
    }

private:
    CursorService* service_;
    int kept_ = crDefault;
};

Qt::CursorShape OverrideShape() {
    // Qt gives a null pointer when no override is active, so the shape may be read only after the
    // check.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BitmapCursor;  // BitmapCursor: no override at all
}

TEST(CursorService, NestedHourGlassHoldersRestoreInTurn) {
    CursorService* service = PlatformCursorService();
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(service->Cursor(), crDefault);
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        HourGlassHolder outer(service);
        EXPECT_EQ(service->Cursor(), crHourGlass);
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        {
            HourGlassHolder inner(service);
            EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        }
        EXPECT_EQ(service->Cursor(), crHourGlass)
            << "the inner holder restores the outer's hourglass";
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(service->Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the outer one restores the default";
}

TEST(CursorService, ChangingTheCursorKeepsOneOverride) {
    CursorService* service = PlatformCursorService();
    ASSERT_NE(service, nullptr);
    service->SetCursor(crHandPoint);
    // Qt keeps override cursors on a stack. Were the hourglass pushed on top of the hand, the
    // single crDefault below would uncover the hand again; a null override afterwards shows that
    // the second call replaced the first.
    service->SetCursor(crHourGlass);
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    service->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    service->SetCursor(crDefault);  // again: nothing of anyone else's is removed
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
