#pragma once
// Rows the archive screen reads: an entry of the archive chooser and a stored highlight.

#include <string>

struct ArchiveChoice {
    std::string text;     // ADate ":" ATime " " Description, in the columns' text forms
    std::string RndName;  // the archive's recording folder token
};

struct Highlight {
    std::string VIDEONAME;
    std::string FILENAME;
    double STARTPOINTER = 0;
    double ENDPOINTER = 0;
    double IMAGEPOINTER = 0;
};

// Text of a chooser entry from the three columns' text values.
std::string ArchiveChoiceText(const std::string& ADate, const std::string& ATime,
                              const std::string& Description);
