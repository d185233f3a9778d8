#pragma once
// A screen that goes back to whichever screen opened it (set through the navigation door).

#include <string>

class TReturnsToOpener {
public:
    virtual ~TReturnsToOpener() = default;
    std::string Opener;  // screen name
};
