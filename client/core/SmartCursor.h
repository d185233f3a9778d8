#pragma once
// The hourglass cursor for the length of a handler: keep the holder returned by HourGlass() in a
// local variable; when the last copy goes, the cursor that was there before comes back. Nested
// holders unwind in reverse order, each one restoring what it found.

#include "platform/ui/Cursor.h"

#include <memory>

class ISmartCursor {
public:
    virtual ~ISmartCursor() = default;
};

class TSmartCursor final : public ISmartCursor {
public:
    // Over the platform's cursor service; without one (no GUI application) nothing changes.
    static std::shared_ptr<ISmartCursor> HourGlass();
    // Over the given service; nullptr: nothing changes.
    static std::shared_ptr<ISmartCursor> HourGlass(platform::ui::CursorService* service);

    explicit TSmartCursor(platform::ui::CursorService* service);
    ~TSmartCursor() override;
    TSmartCursor(const TSmartCursor&) = delete;
    TSmartCursor& operator=(const TSmartCursor&) = delete;

private:
    platform::ui::CursorService* cs = nullptr;
    int Cursor = platform::ui::crDefault;  // put back on release
};
