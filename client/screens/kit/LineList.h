#pragma once
// A plain list box of single text lines filling a screen's room, and its refill.

#include <string>
#include <vector>

class QListWidget;
class QWidget;

QListWidget* MakeLineList(QWidget* parent, const char* name);
// Replaces every line, with the list's updates suspended meanwhile.
void ShowLines(QListWidget* list, const std::vector<std::string>& lines);
