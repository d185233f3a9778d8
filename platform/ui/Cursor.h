#pragma once
// The application's cursor, with the original framework's cursor codes. A holder stores
// Cursor(), sets its own and later sets the stored one back, so nested holders unwind correctly.

namespace platform::ui {

constexpr int crDefault = 0;
constexpr int crArrow = -2;
constexpr int crIBeam = -4;
constexpr int crHourGlass = -11;
constexpr int crSQLWait = -17;
constexpr int crHandPoint = -21;

class CursorService {
public:
    virtual ~CursorService() = default;
    virtual int Cursor() const = 0;
    virtual void SetCursor(int cursor) = 0;
};

// The service over Qt's application-wide override cursor; nullptr when there is no GUI
// application. crDefault gives each widget its own cursor back.
CursorService* PlatformCursorService();

}  // namespace platform::ui
