#pragma once
// The widths of the text columns that the family-member, animal, team and roster screens write,
// in characters, so that their edits and cells take no more than the column holds.

namespace record_columns {

// wChildren
inline constexpr int kRName = 100;
inline constexpr int kClubName = 60;
inline constexpr int kTeamName = 60;
// wHorses
inline constexpr int kHorse = 60;
inline constexpr int kHorderDigits = 9;  // INTEGER: any nine digits fit
// wTeams
inline constexpr int kTName = 60;
inline constexpr int kNickName = 60;
inline constexpr int kManager = 60;
inline constexpr int kCoach = 60;
inline constexpr int kTeamEmail = 100;
inline constexpr int kTMom = 60;
inline constexpr int kMEmail = 100;
inline constexpr int kTCity = 60;
inline constexpr int kTState = 30;
inline constexpr int kTClass = 60;
inline constexpr int kTSport = 50;
// wRosters
inline constexpr int kPlayer = 60;
inline constexpr int kRank = 20;
inline constexpr int kPos = 10;
inline constexpr int kPlayerEmail = 100;
inline constexpr int kRosterClass = 60;

}  // namespace record_columns
