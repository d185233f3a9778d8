#pragma once
// The one place for the screens' colours and common sizes.

namespace style {

// Colours (style-sheet values)
inline constexpr const char* kBrandBackground = "#17324d";  // logo and top strips
inline constexpr const char* kToolBarBackground = "#eef1f5";
inline constexpr const char* kToolBarBorder = "#c8cdd4";
inline constexpr const char* kMenuBackground = "#eef2f6";
inline constexpr const char* kLinkColour = "#1565c0";  // menu entries, list texts
inline constexpr const char* kErrorColour = "orangered";
inline constexpr const char* kTitleColour = "red";

// Sizes (units = pixels at 100 %)
inline constexpr int kScreenToolBarHeight = 40;
inline constexpr int kTabHeight = 49;
inline constexpr int kEditHeight = 34;     // sign-in and registration edits and buttons
inline constexpr int kControlHeight = 30;  // the search profile's edits and drop-downs
inline constexpr int kMenuEntryHeight = 40;

}  // namespace style
