#pragma once
// Records the SQL text of every statement a connection runs, for tests that count queries.

#include "platform/db/Connection.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace coretest {

class StatementLog {
public:
    explicit StatementLog(platform::db::Connection& connection) : connection_(connection) {
        connection_.OnStatement = [this](const std::string& sql) { statements.push_back(sql); };
    }
    ~StatementLog() { connection_.OnStatement = nullptr; }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // Statements whose text contains the fragment, compared without letter case.
    int Count(const std::string& fragment) const {
        const std::string wanted = Lower(fragment);
        return static_cast<int>(std::count_if(
            statements.begin(), statements.end(),
            [&](const std::string& sql) { return Lower(sql).find(wanted) != std::string::npos; }));
    }
    int Total() const { return static_cast<int>(statements.size()); }
    void Clear() { statements.clear(); }

    std::vector<std::string> statements;

private:
    static std::string Lower(std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    platform::db::Connection& connection_;
};

}  // namespace coretest
