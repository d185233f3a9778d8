#pragma once
// A fixed-width column of controls centred across a screen's body, from its top down.

class QVBoxLayout;
class QWidget;

// Fills `body` with the centred column and returns the column's layout; the controls go into
// `holder`, which the layout belongs to.
QVBoxLayout* CentredColumn(QWidget* body, int width, QWidget*& holder);
