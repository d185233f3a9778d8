#pragma once
// EXECUTE PROCEDURE with named inputs in the order the procedure declares them (the server binds
// procedure inputs by position).

#include "platform/db/Values.h"

#include <string>
#include <utility>
#include <vector>

namespace platform::db {
class Connection;
class Dataset;
}  // namespace platform::db

using ProcedureArguments = std::vector<std::pair<const char*, platform::db::Value>>;

// What the date parameters of the money procedures (JDate, IDate, CDate) are given: the database
// server dates money rows itself, on its own clock, and the procedures keep those parameters only
// for their callers.
inline const platform::db::Value kDatedByTheServer{};

// "execute procedure NAME(:a, :b, ...)" for the arguments' names.
std::string ExecuteProcedureSql(const std::string& procedure, const ProcedureArguments& args);
// Runs the call on `call` (a dataset of the connection); its output row, if any, is readable
// through the dataset afterwards.
void ExecuteProcedureOn(platform::db::Dataset& call, const std::string& procedure,
                        const ProcedureArguments& args);
