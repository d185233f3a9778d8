#pragma once
// The event search statement, assembled from fixed fragments by the account's search profile.
// Pure: no database, so the exact text and parameters can be checked on their own.

#include "platform/db/Values.h"

#include <string>
#include <utility>
#include <vector>

// What decides the statement: the variant, the search field's text and the profile fields.
struct EventSearchInputs {
    bool producer = false;   // producer accounts also find events in test mode
    std::string lookupText;  // the search field; empty adds no name condition
    bool useCategory = false;
    std::string category;
    std::string type;
    bool useLocation = false;
    std::string city;
    std::string state;
    bool useAssociation = false;
    std::string association;
};

struct EventSearchStatement {
    // One fragment per line. Selects the key, name, start, place and picture address of each
    // event: what the tiles show and what opening an event needs to find its row.
    std::string sql;
    // Parameter name and value, in the order of first use; each name once.
    std::vector<std::pair<std::string, platform::db::Value>> params;
};

EventSearchStatement BuildEventSearch(const EventSearchInputs& inputs);

// The text as a LIKE pattern that matches it literally under "escape '\\'".
std::string LiteralLikeText(const std::string& text);

// The one-column write of a search-profile field into the account's wNames row. Only the eight
// profile columns are accepted (the column name is SQL text); anything else throws
// std::invalid_argument.
std::string ProfileColumnUpdateSql(const std::string& column);
