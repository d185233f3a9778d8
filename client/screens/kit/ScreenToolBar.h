#pragma once
// The tool bar the event screens share: a Back button at the left and a centred red title. Both
// ends are equally wide, so the title stays centred on the window whatever the ends hold.

#include "client/screens/kit/Style.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

struct ScreenToolBar {
    QWidget* bar = nullptr;
    QHBoxLayout* left = nullptr;   // holds the Back button; more buttons go after it
    QHBoxLayout* right = nullptr;  // buttons at the right end, right-aligned
    QToolButton* back = nullptr;
    QLabel* title = nullptr;
    QWidget* body = nullptr;  // the room below the bar, filled by the screen (BuildToolBarScreen)
};

ScreenToolBar MakeScreenToolBar(QWidget* parent, const QString& title,
                                int endWidth = style::kScreenToolBarHeight);

// The tool bar at the bottom of a screen with one button at its left.
QWidget* MakeBottomToolBar(QWidget* parent, const char* buttonName, const QString& caption,
                           QToolButton*& button);

// A screen under its tool bar: the bar on top, `body` taking the window's room below.
ScreenToolBar BuildToolBarScreen(QWidget* form, const QString& title);

// For bars whose left end holds more than the Back button: the left end becomes `width` wide and
// takes `widget` after what it holds.
void AddToLeftEnd(const ScreenToolBar& bar, QWidget* widget, int width);
// Puts `widget` where the centred title was (the title is hidden).
void ReplaceTitle(const ScreenToolBar& bar, QWidget* widget);
