#pragma once
// The statements of a standings refresh, bound to :ProducerID, :Association, :Event, :EClass and
// :ERound (one class round). The change count is read first; the rows only when it moved, and
// only the columns the views show.

inline constexpr const char* kStandingsRoundCondition =
    " where ProducerID = :ProducerID and Association = :Association and Event = :Event"
    " and EClass = :EClass and Round = :ERound";

// One row per transaction that changed the round's entries, its row or its division format.
inline constexpr const char* kRoundChangesSql =
    "select count(*) from wRoundChanges"
    " where ProducerID = :ProducerID and Association = :Association and Event = :Event"
    " and EClass = :EClass and Round = :ERound";

// The games grid's columns, by place; REC breaks ties so that rows keep their order.
inline constexpr const char* kGamesStandingsSql =
    "select PLACE, RNAME, RANK, SEED, WINS, LOSSES, GTIES, RF, RA from wRiders"
    " where ProducerID = :ProducerID and Association = :Association and Event = :Event"
    " and EClass = :EClass and Round = :ERound order by Place, REC";

// The judged grid's columns, highest score first.
inline constexpr const char* kJudgedStandingsSql =
    "select RNAME, SEED, RTIME from wRiders"
    " where ProducerID = :ProducerID and Association = :Association and Event = :Event"
    " and EClass = :EClass and Round = :ERound order by RTime desc, REC";

// What a timed line shows, fastest first; only entries with a time.
inline constexpr const char* kTimedStandingsSql =
    "select RNAME, HORSE, VTIME, RTIME from wRiders"
    " where ProducerID = :ProducerID and Association = :Association and Event = :Event"
    " and EClass = :EClass and Round = :ERound and VTime > 0 order by VTime";
