#pragma once
// A screen that goes back to whichever screen opened it (handed on arrival by the navigation door).

#include "client/core/ScreenArrival.h"

#include <string>

class TReturnsToOpener : public TakesArrival {
public:
    std::string Opener;  // screen name

    void Arrive(const ScreenArrival& arrival) override {
        if (arrival.opener) Opener = *arrival.opener;
    }
};
