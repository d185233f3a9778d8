#include "client/core/EventSearch.h"

#include <array>
#include <stdexcept>

namespace {

// The event association that the service uses for its own showcase; never listed.
constexpr const char* kHiddenAssociation = "DEMO1";

// A parameter inside UPPER() takes the length of the column it is compared with, so "%" + a
// full-length name + "%" would be refused; the cast gives it the widest text the server has.
// The typed text matches literally: its own % and _ are escaped with a backslash.
constexpr const char* kNameCondition =
    "and upper(EName) like upper(cast(:EName as varchar(8191))) escape '\\'";
constexpr const char* kCityCondition = "and upper(City) = upper(cast(:City as varchar(8191)))";
constexpr const char* kStateCondition = "and upper(State) = upper(cast(:State as varchar(8191)))";

// Only what the tiles and the opening of an event read: the pictures and memos of every found
// event would be fetched blob by blob. Opening an event reads its whole row again.
constexpr const char* kSelectColumns =
    "select ProducerID, Association, Event, EName, BDate, BTIME, Address, City, State, BANNER_URL "
    "from wEvents where";

class StatementBuilder {
public:
    void Line(const char* fragment) {
        statement_.sql += fragment;
        statement_.sql += '\n';
    }
    void Param(const char* name, platform::db::Value value) {
        statement_.params.emplace_back(name, std::move(value));
    }
    EventSearchStatement Take() { return std::move(statement_); }

private:
    EventSearchStatement statement_;
};

void OrdinaryBase(StatementBuilder& b) {
    b.Line(
        "Association <> :Association and TestMode = :TestMode and Schedule = :Schedule and "
        "((Tournament = :Tournament and THeader = :THeader) or Tournament = :Tourney)");
    b.Param("Association", std::string(kHiddenAssociation));
    b.Param("TestMode", false);
    b.Param("Schedule", true);
    b.Param("Tournament", true);
    b.Param("THeader", true);
    b.Param("Tourney", false);
}

void ProducerBase(StatementBuilder& b) {
    b.Line(
        "(Schedule = :Schedule or TestMode = :TestMode) and "
        "((Tournament = :Tournament and THeader = :THeader) or Tournament = :Tourney) and "
        "Association <> :DEMO");
    b.Param("Schedule", true);
    b.Param("TestMode", true);
    b.Param("Tournament", true);
    b.Param("THeader", true);
    b.Param("Tourney", false);
    b.Param("DEMO", std::string(kHiddenAssociation));
}

}  // namespace

std::string LiteralLikeText(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '\\' || c == '%' || c == '_') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

EventSearchStatement BuildEventSearch(const EventSearchInputs& in) {
    StatementBuilder b;
    b.Line(kSelectColumns);
    if (in.producer) {
        ProducerBase(b);
    } else {
        OrdinaryBase(b);
    }
    if (!in.lookupText.empty()) {
        b.Line(kNameCondition);
        b.Param("EName", "%" + LiteralLikeText(in.lookupText) + "%");
    }
    if (in.useCategory) {
        if (!in.category.empty()) {
            b.Line("and ECategory = :ECategory");
            b.Param("ECategory", in.category);
        }
        if (!in.type.empty()) {
            b.Line("and EType = :EType");
            b.Param("EType", in.type);
        }
    }
    if (in.useLocation) {
        if (!in.city.empty()) {
            b.Line(kCityCondition);
            b.Param("City", in.city);
        }
        if (!in.state.empty()) {
            b.Line(kStateCondition);
            b.Param("State", in.state);
        }
    }
    if (in.useAssociation && !in.association.empty()) {
        // The ordinary variant already uses the name Association for the hidden association.
        const char* name = in.producer ? "Association" : "Association1";
        b.Line(in.producer ? "and Association = :Association" : "and Association = :Association1");
        b.Param(name, in.association);
    }
    b.Line("order by BDate desc, EName");
    return b.Take();
}

std::string ProfileColumnUpdateSql(const std::string& column) {
    static constexpr std::array<const char*, 8> kProfileColumns = {
        "Use_Category", "ECategory", "EType",           "Use_Location",
        "ECity",        "EState",    "Use_Association", "EAssociation"};
    for (const char* known : kProfileColumns) {
        if (column == known)
            return "update vNames set " + column + " = :" + column + " where CustID = :CustID";
    }
    throw std::invalid_argument("not a search-profile column: " + column);
}
