#pragma once
// The texts of the event-details and producer-information screens, built from plain values.

#include <string>

// "Fort Worth, TX" when both are set, else whichever is set (or nothing).
std::string CityStateText(const std::string& city, const std::string& state);

struct ProducerContact {
    std::string name;
    std::string address;
    std::string address2;
    std::string city;
    std::string state;
    std::string zip;
    std::string contact;
    std::string phone;
    std::string email;
};

// One value a line (CR LF), empty values skipped; city and state share one line, which is always
// ended, empty when both are.
std::string ProducerMemoText(const ProducerContact& producer);
