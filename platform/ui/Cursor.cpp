/*
 * Translates cursor codes to Qt shapes and shows them through a single application-wide override.
 * The first code other than crDefault pushes the override, later ones change it, and crDefault
 * pops it, so Qt's stack stays balanced however often SetCursor is called.
 */
#include "platform/ui/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform::ui {

namespace {

Qt::CursorShape ShapeFor(int cursor) {
    switch (cursor) {
        case crIBeam:
            return Qt::IBeamCursor;
        case crHourGlass:
            return Qt::WaitCursor;
        case crSQLWait:
            return Qt::BusyCursor;
        case crHandPoint:
            return Qt::PointingHandCursor;
        // Takes in crArrow as well as unknown codes.
        default:
            return Qt::ArrowCursor;
    }
}

// Holds at most one override cursor of its own on Qt's stack and changes it in place.
class OverrideCursorService : public CursorService {
public:
    int Cursor() const override { return current_; }

    void SetCursor(int cursor) override {
        if (cursor == crDefault) {
            if (overriding_) QGuiApplication::restoreOverrideCursor();
            overriding_ = false;
        } else if (overriding_) {
            QGuiApplication::changeOverrideCursor(QCursor(ShapeFor(cursor)));
        } else {
            QGuiApplication::setOverrideCursor(QCursor(ShapeFor(cursor)));
            overriding_ = true;
        }
        // Keeps the code as given, not its shape, so a holder can restore exactly what it read.
        current_ = cursor;
    }

private:
    int current_ = crDefault;
    bool overriding_ = false;
};

}  // namespace

CursorService* PlatformCursorService() {
    // The cast also gives null when no application object exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    static OverrideCursorService service;
    return &service;
}

}  // namespace platform::ui
