#pragma once
// The account's lock in the service database. Every write of an account's journal lines or
// invoices takes it (the database's own rules do so too) and holds it until its transaction ends:
// writers of one account take turns, so what a transaction checks after taking it ("already
// paid", "already bought", "already entered") stays true until it commits.

#include <cstdint>

namespace platform::db {
class Connection;
}

// In the connection's open transaction; waits while another computer's transaction holds it.
void LockAccountLines(platform::db::Connection& db, int32_t custID);
