#pragma once
// The 65-unit strip across the top of the sign-in and agreement screens with the product logo.

class QLabel;
class QWidget;

inline constexpr int kLogoStripHeight = 65;

// The strip's layout is a QHBoxLayout: [stretch, logo, stretch]; callers may add controls to it.
QWidget* MakeLogoStrip(QWidget* parent, QLabel*& logo);
