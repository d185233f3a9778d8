#pragma once
// The class and round choosers of the draw, drag, standings, results and live screens, and the
// strip that holds them. Both lists refill every time they receive the focus; the selection
// check stores the choice in AppObj's EClass and ERound.

#include <string>

class QComboBox;
class QGridLayout;
class QPushButton;
class QWidget;

// What the round chooser does when it is entered with no class chosen.
enum class WithoutClass {
    ClearRounds,  // empties the rounds and clears EClass (the draw screen)
    KeepRounds,   // does nothing at all (every other screen)
};

class ClassRoundChoosers {
public:
    ClassRoundChoosers(QComboBox* classCombo, QComboBox* roundCombo, WithoutClass withoutClass);

    // Refills the classes: the event's race classes by their order; no class stays chosen.
    void ClassComboEnter();
    // Refills the rounds of the chosen class as "2 Short Go".
    void RoundComboEnter();
    // Stores the chosen class and round; false, after the message "Choose a Class and Round!",
    // when either is missing.
    bool CheckSelection();
    // Empties both lists.
    void Clear();

private:
    std::string ChosenClass() const;

    QComboBox* classCombo_;
    QComboBox* roundCombo_;
    WithoutClass withoutClass_;
};

// The 96-unit strip above a round's list: "Class" and "Round" with their lists, and "Refresh".
struct ChooserStrip {
    QWidget* strip = nullptr;
    QComboBox* classCombo = nullptr;
    QComboBox* roundCombo = nullptr;
    QPushButton* refresh = nullptr;
    QGridLayout* grid = nullptr;  // further controls go in row 1 from column 3 on
};

inline constexpr int kChooserStripHeight = 96;

// Object names: <prefix>ClassCombo, <prefix>RoundCombo and the given refresh button name.
ChooserStrip MakeChooserStrip(QWidget* parent, const std::string& prefix, const char* refreshName);
