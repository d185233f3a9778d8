/*
 * Swaps the cursor in the constructor and puts it back in the destructor.
 */
#include "client/core/SmartCursor.h"

std::shared_ptr<ISmartCursor> TSmartCursor::HourGlass() {
    return HourGlass(platform::ui::PlatformCursorService());
}

std::shared_ptr<ISmartCursor> TSmartCursor::HourGlass(platform::ui::CursorService* service) {
    return std::make_shared<TSmartCursor>(service);
}

TSmartCursor::TSmartCursor(platform::ui::CursorService* service) : cs(service) {
    if (cs == nullptr) return;
    // Read before the hourglass is set; otherwise release would restore the hourglass itself.
    Cursor = cs->Cursor();
    cs->SetCursor(platform::ui::crHourGlass);
}

TSmartCursor::~TSmartCursor() {
    if (cs != nullptr) cs->SetCursor(Cursor);
}
