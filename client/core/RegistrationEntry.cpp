/*
 * Decides whether an event takes entries: a missing or past closing day outranks takeRegs, and the
 * closing day itself still counts.
 */
#include "client/core/RegistrationEntry.h"

RegistrationState RegistrationStateFor(platform::db::Date today,
                                       std::optional<platform::db::Date> closingDay,
                                       bool takeRegs) {
    if (!closingDay || today > *closingDay) return RegistrationState::Closed;
    return takeRegs ? RegistrationState::Open : RegistrationState::NoRegistrations;
}
