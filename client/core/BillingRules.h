#pragma once
// Pure rules of the invoice screens, the line deletion and the cheque payment.

#include "client/core/BankCheck.h"
#include "platform/db/Currency.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Registration numbers the first extra-item line of every race entry with this order.
inline constexpr int32_t kFirstExtraItemOrder = 200;

// The journal line a deletion starts from, as the invoice screen's current row holds it.
struct JournalLineRef {
    int32_t Rec = 0;
    int32_t Invoice = 0;
    bool Child = false;
    bool Race = false;
    int32_t ProducerID = 0;
    std::string Association;
    int32_t Event = 0;
};

// A line of order 200 beside the deleted one (same account, event and invoice number).
struct PairCandidate {
    int32_t Rec = 0;
    bool Child = false;
};

// The extra-item line that goes with a deleted race entry: only when more than one line of order
// 200 remains, the lowest Rec among those whose Child matches the entry's; none otherwise.
std::optional<int32_t> PairedLineToDelete(const JournalLineRef& deleted,
                                          const std::vector<PairCandidate>& order200);

// What the cheque shows as its amount: fixed notation, no currency sign, two decimals, or all four
// when the amount has a part finer than a cent, so that the text is exactly what is paid.
std::string AmountText(platform::db::Currency amount);
// Told when the invoice's total is no longer the amount the cheque shows.
std::string AmountChangedMessage(platform::db::Currency newAmount);

// Told when a payment finds nothing due.
inline constexpr const char* kNothingDueMessage =
    "Nothing is due on this invoice: it has already been paid.";
// Told when a payment finds nothing due because the invoice's lines are gone.
inline constexpr const char* kInvoiceDeletedMessage =
    "This invoice was just deleted on another computer.";

// The account number a cheque uses: the stored one while the edit shows its mask, else what is in
// the edit (an emptied edit gives an empty number).
std::string ChequeAccountNumber(const std::string& editText, const std::string& storedNumber);

// What the payment screen hands to the payment: the bank data as it will be used (the account
// number already resolved from its mask), the amount shown and the default-payment choice.
struct ChequePayment {
    BankDetails Bank;
    platform::db::Currency AmountShown;
    bool SaveAsDefault = false;
    // The stored invoice on the screen, paid for the total of its own lines; 0: the current
    // event's open lines, moved onto the account's unpaid invoice of the event.
    int32_t Invoice = 0;
    // The journal lines the screen showed (their Rec): when nothing is due and none of them is
    // left, the invoice was deleted meanwhile, not paid.
    std::vector<int32_t> LinesShown;
};

enum class PaymentResult {
    Paid,
    NotConnected,   // nothing happened
    BankProblem,    // the bank data was refused before anything was written
    AmountChanged,  // rolled back: the total is not the amount shown
    NothingDue,     // rolled back: nothing is due (another computer has paid it)
    Deleted,        // rolled back: nothing is due, the lines shown are gone (deleted elsewhere)
};

struct PaymentOutcome {
    PaymentResult Result = PaymentResult::NotConnected;
    std::string Message;               // for BankProblem, AmountChanged, NothingDue, Deleted
    platform::db::Currency NewAmount;  // AmountChanged: the total now due
};
