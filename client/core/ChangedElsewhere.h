#pragma once
// Another computer signed in as the same account changed what this one acted on: the write was
// refused or found the row changed, and nothing of it was stored. The message is in the user's
// words; the screen that tried shows what is there now.

#include <exception>
#include <stdexcept>
#include <string>

namespace platform::db {
class DbError;
}

class TChangedElsewhere : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Told when another computer signed in to the account held the account's lock for longer than a
// writer waits (db/rules.sql, E_ACCOUNT_BUSY); nothing was written.
inline constexpr const char* kAccountBusyMessage =
    "Another computer signed in to this account is saving; please try again";

// The user's words for a database error that another computer's change caused (a concurrent
// update, a row no longer as read, a money rule refusing a stale write); empty for any other.
std::string ChangedElsewhereWords(const platform::db::DbError& error);
// The same for any exception: a TChangedElsewhere's own message, a database error's words.
std::string ChangedElsewhereWords(std::exception_ptr error);

// In a catch handler: throws the exception being handled on, as TChangedElsewhere when another
// computer's change caused it. The connection's error hook has already run by then.
[[noreturn]] void RethrowInUserWords();
