#pragma once
// The updater's rules that need no window or server: names from the database, version text,
// the mode of an installed file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The decimal text of a 32-bit integer; anything else throws std::invalid_argument
// "'x' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);

// A destination from the database: relative, without "\" or NUL, no "." or ".." component and no
// empty one. Throws std::invalid_argument naming it otherwise.
void CheckRelativeDestination(const std::string& fDest);
// The destination's folders that exist under `folder` must be real folders, not links.
// Throws std::invalid_argument otherwise.
void CheckNoLinkOnTheWay(const std::string& folder, const std::string& fDest);
// The destination without its folders.
std::string BareDestinationName(const std::string& fDest);

// A statement that would end or replace the transaction an update runs in: "COMMIT",
// "ROLLBACK" (not "ROLLBACK TO" a savepoint) or "SET TRANSACTION", after blanks and comments, in
// any case. Returns those words as written in capitals, or empty.
std::string TransactionControl(std::string_view sql);

// A statement that would act outside the update's transaction, wherever it stands in the text
// (inside a block, split over lines, in any case, or in a string run as a statement):
// "IN AUTONOMOUS TRANSACTION" or "WITH AUTONOMOUS TRANSACTION" (commits on its own), "ON
// EXTERNAL" (reaches another database), or "EXECUTE STATEMENT" of a text made as it runs (which
// no check can read). Comments do not count; string contents are read as statements too.
struct TransactionEscape {
    std::string words;  // as above, empty when the statement stays inside its transaction
    int line = 0;       // line of the statement's text where they begin, from 1
};
TransactionEscape FindTransactionEscape(std::string_view sql);

// 0755 for a program (ELF or "#!" at the start), else 0644.
unsigned NewFileMode(const std::vector<unsigned char>& head);
