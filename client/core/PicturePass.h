#pragma once
// One pass of the picture thread over the tiles in view, free of widgets and threads so that it
// tests on its own: which rows are looked at, when it pauses, when it ends.

#include <functional>
#include <string>
#include <vector>

// Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);

// The rows one pass looks at: firstRow up to firstRow + visibleCount, both included.
struct PictureWindow {
    int firstRow = 0;
    int visibleCount = 0;
    int LastRow() const { return firstRow + visibleCount; }
    // Rows whose picture asks for a repaint of the container: the ones that are really in view.
    bool Repaints(int row) const { return row >= firstRow && row < firstRow + visibleCount; }
};

// The row at the top of the view for a scroll offset (truncated toward zero).
int TopRow(double scrollOffset, double tileHeight);
// From the container's height, its scroll offset and the height of one tile slot. A slot height
// of zero or less (a container not laid out yet) gives an empty window.
PictureWindow VisiblePictureWindow(double containerHeight, double scrollOffset, double tileHeight);

// What the pass needs from its surroundings. Every member must be set.
struct PicturePassHooks {
    std::function<int()> tileCount;
    std::function<bool(int row)> dirty;            // the picture still has to be fetched
    std::function<std::string(int row)> location;  // the picture's address as stored
    // Fetches the address; true with the bytes on success.
    std::function<bool(const std::string& address, std::vector<unsigned char>& bytes)> download;
    // Hand-offs to the user-interface thread; showPicture throws when the bytes are no picture,
    // which ends the pass (the exception goes on to the caller).
    std::function<void(int row, const std::vector<unsigned char>& bytes, bool repaint)> showPicture;
    std::function<void(int row, const std::string& failureText)> showFailure;
    std::function<bool()> stopRequested;
    std::function<void()> pause;           // the 50 ms pause after each fetch
    std::function<double()> scrollOffset;  // read afresh after each pause
};

inline constexpr const char* kPictureFailureText = "Unable to Load Image:";

// The address with every blank removed.
std::string PictureAddress(const std::string& location);

// Runs one pass; returns whether any dirty tile was met.
bool RunPicturePass(double containerHeight, double tileHeight, const PicturePassHooks& hooks);
