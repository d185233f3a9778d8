#pragma once
// Money in tests: amounts written as text, and readable amounts in failure messages.

#include "platform/db/Currency.h"

#include <ostream>

namespace platform::db {
inline void PrintTo(const Currency& value, std::ostream* os) {
    *os << value.ToString();
}
}  // namespace platform::db

namespace testsupport {

inline platform::db::Currency Money(const char* text) {
    return platform::db::Currency::Parse(text);
}

}  // namespace testsupport
