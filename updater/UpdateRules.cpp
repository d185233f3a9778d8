/*
 * Holds the checks an update must pass before it touches the disk or the database, and the mode
 * for new files. Apart from the lstat calls on a destination's folders, the functions work on
 * their arguments alone. Bad numbers and destinations are refused by an exception, while the SQL
 * checks return what they found, or empty for nothing. The deeper SQL check splits a statement
 * into tokens and calls itself on each string literal, since a string may be run as a statement.
 */
#include "updater/UpdateRules.h"

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

// Accepts a whole decimal number and nothing around it: "12" and "+12" give 12, while "", " 12",
// "12x" and a value beyond 32 bits throw. The plus sign is stepped over by hand because
// std::from_chars does not take one.
std::int32_t StrToInt(const std::string& text) {
    std::int32_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) {
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    }
    return value;
}

// Looks at the text alone, so it works for files that don't exist yet. The refuse helper always
// throws, so each later test can rely on the earlier ones.
void CheckRelativeDestination(const std::string& fDest) {
    const auto refuse = [&](const char* why) {
        throw std::invalid_argument("Refusing the destination '" + fDest + "': " + why);
    };
    if (fDest.empty()) refuse("empty");
    if (fDest.front() == '/') refuse("not relative to the application folder");
    if (fDest.find('\\') != std::string::npos || fDest.find('\0') != std::string::npos)
        refuse("not a plain path");
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = fDest.find('/', start);
        const std::string part =
            fDest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Each part between slashes is tested: "bin/app" passes, "bin/../x" fails at "..", and
        // "bin//x" and "bin/" fail because they hold an empty part.
        if (part.empty() || part == "." || part == "..")
            refuse("leaves or hides the application folder");
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
}

// Tests each parent folder but not the last part: for "a/b/c.txt" it looks at folder/a and
// folder/a/b. A folder that does not exist yet makes lstat fail and is let through.
void CheckNoLinkOnTheWay(const std::string& folder, const std::string& fDest) {
    std::size_t slash = fDest.find('/');
    while (slash != std::string::npos) {
        const std::string path = folder + "/" + fDest.substr(0, slash);
        struct stat info {};
        // With lstat a symbolic link is seen as the link itself and refused, even if it points to
        // a folder; stat would follow it.
        if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            throw std::invalid_argument("Refusing the destination '" + fDest + "': " + path +
                                        " is not a folder");
        }
        slash = fDest.find('/', slash + 1);
    }
}

// Cuts at the last slash of either kind: "a\\b/c.txt" in source form gives "c.txt". Without a
// slash the whole text comes back, and a text ending in one gives an empty name.
std::string BareDestinationName(const std::string& fDest) {
    const std::size_t slash = fDest.find_last_of("/\\");
    return slash == std::string::npos ? fDest : fDest.substr(slash + 1);
}

namespace {

// The statement's words in capitals, up to `count`, skipping blanks and comments.
std::vector<std::string> LeadingWords(std::string_view sql, std::size_t count) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < sql.size() && words.size() < count) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (sql.compare(i, 2, "--") == 0) {
            const std::size_t end = sql.find('\n', i);
            // A comment that never ends takes the rest of the text, so the loop stops there with
            // the words found so far.
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.compare(i, 2, "/*") == 0) {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (std::isalpha(c) || c == '_') {
            std::string word;
            while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) ||
                                      sql[i] == '_' || sql[i] == '$')) {
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
            }
            words.push_back(word);
        } else {
            break;  // anything else ends the words that name the statement
        }
    }
    return words;
}

}  // namespace

std::string TransactionControl(std::string_view sql) {
    const std::vector<std::string> words = LeadingWords(sql, 2);
    if (words.empty()) return {};
    if (words[0] == "COMMIT") return "COMMIT";
    if (words[0] == "ROLLBACK" && (words.size() < 2 || words[1] != "TO")) return "ROLLBACK";
    if (words[0] == "SET" && words.size() > 1 && words[1] == "TRANSACTION")
        return "SET TRANSACTION";
    return {};
}

namespace {

struct SqlToken {
    enum Kind { Word, Text, Mark } kind;
    std::string value;  // a word in capitals, a string's content, or the mark itself
    int line;
};

// Words, string literals ('..' with '' inside, and q'x..x') and single marks; blanks, comments
// and quoted names ("..") are left out. Lines are counted from `firstLine`.
std::vector<SqlToken> SqlTokens(std::string_view sql, int firstLine) {
    std::vector<SqlToken> tokens;
    int line = firstLine;
    // Wherever the scan jumps over a span that may hold line breaks, they have to be counted here,
    // or the lines of all later tokens would be too low.
    const auto skipTo = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < sql.size(); ++k)
            if (sql[k] == '\n') ++line;
    };
    std::size_t i = 0;
    while (i < sql.size()) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        const int at = line;
        if (sql.compare(i, 2, "--") == 0) {
            const std::size_t end = sql.find('\n', i);
            // Stops on the line break instead of behind it, so the branch for blanks counts that
            // line.
            i = end == std::string_view::npos ? sql.size() : end;
        } else if (sql.compare(i, 2, "/*") == 0) {
            const std::size_t end = sql.find("*/", i + 2);
            const std::size_t next = end == std::string_view::npos ? sql.size() : end + 2;
            skipTo(i, next);
            i = next;
        } else if ((c == 'q' || c == 'Q') && i + 2 < sql.size() && sql[i + 1] == '\'') {
            // This branch has to come before the one for words, which would take the q as a word
            // of its own. An opening bracket is closed by its partner, any other character by
            // itself: q'{it's}' gives the text it's, because the single quote inside is not
            // preceded by the closing brace.
            const char open = sql[i + 2];
            const char close = open == '('   ? ')'
                               : open == '[' ? ']'
                               : open == '{' ? '}'
                               : open == '<' ? '>'
                                             : open;
            std::string close2 = {close, '\''};
            const std::size_t end = sql.find(close2, i + 3);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
            tokens.push_back({SqlToken::Text, std::string(sql.substr(i + 3, stop - (i + 3))), at});
            const std::size_t next = end == std::string_view::npos ? sql.size() : end + 2;
            skipTo(i, next);
            i = next;
        } else if (std::isalpha(c) || c == '_') {
            std::string word;
            while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) ||
                                      sql[i] == '_' || sql[i] == '$')) {
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
            }
            tokens.push_back({SqlToken::Word, word, at});
        } else if (c == '\'' || c == '"') {
            std::string content;
            std::size_t k = i + 1;
            while (k < sql.size()) {
                if (sql[k] == static_cast<char>(c)) {
                    // A doubled quote stands for one quote and does not end the literal: 'it''s'
                    // gives it's. This undoubling lets EscapeIn read the content as SQL again.
                    if (k + 1 < sql.size() && sql[k + 1] == static_cast<char>(c)) {
                        content += static_cast<char>(c);
                        k += 2;
                        continue;
                    }
                    break;
                }
                content += sql[k++];
            }
            // The loop ends on the closing quote, or at the end of the text if there is none; the
            // minimum keeps the position in range in the second case.
            const std::size_t next = std::min(k + 1, sql.size());
            skipTo(i, next);
            i = next;
            // A quoted name is scanned like a string but gives no token, so a column called
            // "EXTERNAL" is not taken for the keyword.
            if (c == '\'') tokens.push_back({SqlToken::Text, content, at});
        } else if (std::isspace(c)) {
            if (c == '\n') ++line;
            ++i;
        } else if (sql.compare(i, 2, "||") == 0) {
            // Kept as one mark because FixedStatementText asks for "||" to see whether something
            // is joined to a literal.
            tokens.push_back({SqlToken::Mark, "||", at});
            i += 2;
        } else {
            tokens.push_back({SqlToken::Mark, std::string(1, static_cast<char>(c)), at});
            ++i;
        }
    }
    return tokens;
}

// An index past the end gives false, so callers may look one or two tokens ahead without a check
// of their own. Words are stored in capitals, so the word asked for must be too.
bool IsWord(const std::vector<SqlToken>& tokens, std::size_t i, const char* word) {
    return i < tokens.size() && tokens[i].kind == SqlToken::Word && tokens[i].value == word;
}

bool IsMark(const std::vector<SqlToken>& tokens, std::size_t i, const char* mark) {
    return i < tokens.size() && tokens[i].kind == SqlToken::Mark && tokens[i].value == mark;
}

// EXECUTE STATEMENT's text is one literal, maybe in parentheses, with nothing joined to it.
bool FixedStatementText(const std::vector<SqlToken>& tokens, std::size_t i) {
    // Counts opening parentheses and wants the same number closed right after the literal. ('x')
    // passes. ('x' || v) fails because "||" stands where the parenthesis should close, and 'x' ||
    // v fails at the last test.
    std::size_t open = 0;
    while (IsMark(tokens, i, "(")) ++open, ++i;
    if (i >= tokens.size() || tokens[i].kind != SqlToken::Text) return false;
    ++i;
    while (open > 0 && IsMark(tokens, i, ")")) --open, ++i;
    return open == 0 && !IsMark(tokens, i, "||");
}

// Returns the first match in reading order, or empty words if there is none. A literal is searched
// with the line it starts on as its first line, so a match inside it is reported by its line in
// the whole statement.
TransactionEscape EscapeIn(std::string_view sql, int firstLine, int depth) {
    const std::vector<SqlToken> tokens = SqlTokens(sql, firstLine);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        if (t.kind == SqlToken::Text) {
            // A string may be run as a statement (EXECUTE STATEMENT): read it as one.
            if (depth < 8) {
                // Depth starts at 0 and rises by one for each literal within a literal; the limit
                // of 8 bounds the recursion.
                TransactionEscape inner = EscapeIn(t.value, t.line, depth + 1);
                if (!inner.words.empty()) return inner;
            }
        } else if (IsWord(tokens, i, "AUTONOMOUS") && IsWord(tokens, i + 1, "TRANSACTION")) {
            // WITH or IN may stand on an earlier line than AUTONOMOUS, and the line reported is
            // then that of the first word of the phrase.
            const bool with = i > 0 && IsWord(tokens, i - 1, "WITH");
            const int line =
                i > 0 && (with || IsWord(tokens, i - 1, "IN")) ? tokens[i - 1].line : t.line;
            return {with ? "WITH AUTONOMOUS TRANSACTION" : "IN AUTONOMOUS TRANSACTION", line};
        } else if (IsWord(tokens, i, "ON") && IsWord(tokens, i + 1, "EXTERNAL")) {
            return {"ON EXTERNAL", t.line};
        } else if (IsWord(tokens, i, "EXECUTE") && IsWord(tokens, i + 1, "STATEMENT") &&
                   !FixedStatementText(tokens, i + 2)) {
            return {"EXECUTE STATEMENT of a text made as it runs", t.line};
        }
    }
    return {};
}

}  // namespace

TransactionEscape FindTransactionEscape(std::string_view sql) {
    return EscapeIn(sql, 1, 0);
}

// Judges by the first bytes and not by the name: an ELF file or a script starting with "#!" gets
// 0755, anything else 0644. The sizes are tested first, so an empty or very short file is simply
// not executable.
unsigned NewFileMode(const std::vector<unsigned char>& head) {
    const bool elf =
        head.size() >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
    const bool script = head.size() >= 2 && head[0] == '#' && head[1] == '!';
    return elf || script ? 0755u : 0644u;
}
