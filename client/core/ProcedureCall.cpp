/*
 * Builds and runs a stored procedure call whose values travel as named parameters, never inside
 * the SQL text.
 */
#include "client/core/ProcedureCall.h"

#include "platform/db/Dataset.h"

std::string ExecuteProcedureSql(const std::string& procedure, const ProcedureArguments& args) {
    std::string sql = "execute procedure " + procedure + "(";
    // Arguments a and b give "(:a, :b)"; an empty list gives "()". The vector's order decides the
    // position of each input.
    for (size_t i = 0; i < args.size(); ++i) sql += (i ? ", :" : ":") + std::string(args[i].first);
    return sql + ")";
}

void ExecuteProcedureOn(platform::db::Dataset& call, const std::string& procedure,
                        const ProcedureArguments& args) {
    call.SetSQL(ExecuteProcedureSql(procedure, args));
    for (const auto& [name, value] : args) call.ParamByName(name).SetValue(value);
    call.ExecSQL();
}
