#include "platform/db/Dataset.h"

namespace platform::db {

namespace {

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Closing delimiter of Firebird's alternative string literal q'<...>'.
char ClosingQuoteDelimiter(char open) {
    switch (open) {
        case '(':
            return ')';
        case '[':
            return ']';
        case '{':
            return '}';
        case '<':
            return '>';
        default:
            return open;
    }
}

// Index just past the text that starts at i and must be copied unchanged, or i when the
// text at i is not a literal, quoted identifier or comment.
size_t SkipVerbatim(const std::string& sql, size_t i) {
    const size_t n = sql.size();
    const char c = sql[i];
    if (c == '\'' || c == '"') {
        // A doubled quote inside the text simply closes and reopens, so no special case.
        const size_t end = sql.find(c, i + 1);
        return end == std::string::npos ? n : end + 1;
    }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
        const size_t end = sql.find('\n', i + 2);
        return end == std::string::npos ? n : end + 1;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
        const size_t end = sql.find("*/", i + 2);
        return end == std::string::npos ? n : end + 2;
    }
    if ((c == 'q' || c == 'Q') && i + 2 < n && sql[i + 1] == '\'' &&
        (i == 0 || !IsNameChar(sql[i - 1]))) {
        const char close = ClosingQuoteDelimiter(sql[i + 2]);
        for (size_t j = i + 3; j + 1 < n; ++j) {
            if (sql[j] == close && sql[j + 1] == '\'') return j + 2;
        }
        return n;
    }
    return i;
}

}  // namespace

ParsedSql ParseNamedParams(const std::string& sql) {
    ParsedSql parsed;
    parsed.text.reserve(sql.size());
    const size_t n = sql.size();
    size_t i = 0;
    while (i < n) {
        const size_t verbatimEnd = SkipVerbatim(sql, i);
        if (verbatimEnd != i) {
            parsed.text.append(sql, i, verbatimEnd - i);
            i = verbatimEnd;
            continue;
        }
        const char c = sql[i];
        if (c == ':' && i + 1 < n && IsNameStart(sql[i + 1]) && (i == 0 || sql[i - 1] != ':')) {
            size_t end = i + 1;
            std::string name;
            while (end < n && IsNameChar(sql[end])) name += Upper(sql[end++]);
            parsed.names.push_back(std::move(name));
            parsed.text += '?';
            i = end;
            continue;
        }
        // Copy a whole word at once so that a q inside an identifier is never taken as a literal.
        if (IsNameChar(c)) {
            size_t end = i + 1;
            while (end < n && IsNameChar(sql[end])) ++end;
            parsed.text.append(sql, i, end - i);
            i = end;
            continue;
        }
        parsed.text += c;
        ++i;
    }
    return parsed;
}

}  // namespace platform::db
