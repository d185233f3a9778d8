/*
 * Sorts errors into those that another computer's change caused, which get a sentence for the
 * user, and the rest, which get an empty text. RethrowInUserWords puts the exception being handled
 * through that test and throws it on, reworded or unchanged.
 */
#include "client/core/ChangedElsewhere.h"

#include "platform/db/Error.h"

#include <array>
#include <utility>

namespace {

// The database's money rules (db/rules.sql) name themselves in the error text.
constexpr std::array<std::pair<const char*, const char*>, 5> kRuleWords = {{
    {"E_PAID_LINE", "This invoice was just paid on another computer."},
    {"E_PAID_INVOICE", "This invoice was just paid on another computer."},
    {"E_ONCE_PER_EVENT", "This charge was just added to the invoice on another computer."},
    {"E_PASS_BOUGHT", "The pass for this event was just bought on another computer."},
    {"E_ACCOUNT_BUSY", kAccountBusyMessage},
}};

constexpr const char* kChanged =
    "This was just changed on another computer. The screen now shows it as it is.";

}  // namespace

std::string ChangedElsewhereWords(const platform::db::DbError& error) {
    if (error.ConnectionLost()) return {};
    const std::string text = error.what();
    for (const auto& [rule, words] : kRuleWords) {
        // The rule names are looked for before the general conflict test, so a refusal that names
        // its rule gets its own sentence rather than kChanged.
        if (text.find(rule) != std::string::npos) return words;
    }
    return error.ConcurrentChange() ? kChanged : std::string();
}

std::string ChangedElsewhereWords(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const TChangedElsewhere& changed) {
        return changed.what();
    } catch (const platform::db::DbError& db) {
        return ChangedElsewhereWords(db);
    } catch (...) {
        return {};
    }
}

void RethrowInUserWords() {
    const std::string words = ChangedElsewhereWords(std::current_exception());
    // A bare throw passes the original on with its type intact; outside a catch handler it would
    // end the program.
    if (words.empty()) throw;
    throw TChangedElsewhere(words);
}
