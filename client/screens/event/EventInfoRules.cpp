/*
 * Builds display texts from plain strings, leaving out parts that are empty.
 */
#include "client/screens/event/EventInfoRules.h"

#include <initializer_list>

namespace {

constexpr const char* kLineBreak = "\r\n";

// Takes pointers, which only have to stay valid for the call.
void AddLines(std::string& text, std::initializer_list<const std::string*> values) {
    for (const std::string* value : values) {
        if (!value->empty()) text += *value + kLineBreak;
    }
}

}  // namespace

std::string CityStateText(const std::string& city, const std::string& state) {
    if (!city.empty() && !state.empty()) return city + ", " + state;
    // At least one of the two is empty here, so joining them needs no separator.
    return city + state;
}

std::string ProducerMemoText(const ProducerContact& p) {
    std::string text;
    AddLines(text, {&p.name, &p.address, &p.address2});
    text += p.city;
    if (!p.state.empty()) text += " " + p.state;
    text += kLineBreak;
    AddLines(text, {&p.zip, &p.contact, &p.phone, &p.email});
    return text;
}
