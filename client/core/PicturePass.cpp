/*
 * Fetches the missing pictures for the tiles around the current scroll position, one row after
 * another. The window of rows is computed once at the start; after each fetch and pause the scroll
 * offset is read again, and a changed top row ends the pass. All contact with tiles, network and
 * screen goes through the hooks.
 */
#include "client/core/PicturePass.h"

#include <algorithm>
#include <cmath>

int RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double rounded = floor;
    if (fraction > 0.5) {
        rounded = floor + 1;
    } else if (fraction == 0.5) {
        rounded = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1;
    }
    return static_cast<int>(rounded);
}

int TopRow(double scrollOffset, double tileHeight) {
    // Written as a negation so that a NaN height is caught as well as zero and negative ones.
    if (!(tileHeight > 0)) return 0;
    return static_cast<int>(std::trunc(scrollOffset / tileHeight));
}

PictureWindow VisiblePictureWindow(double containerHeight, double scrollOffset, double tileHeight) {
    if (!(tileHeight > 0)) return {0, -1};  // LastRow() < firstRow: no row at all
    // Height 500, offset 450 and tile height 200 give top row 2 and a count of RoundHalfEven(2.5)
    // + 1 = 3. Rows 2 to 5 are looked at, but row 5 is fetched ahead without a repaint.
    return {TopRow(scrollOffset, tileHeight), RoundHalfEven(containerHeight / tileHeight) + 1};
}

std::string PictureAddress(const std::string& location) {
    std::string address = location;
    address.erase(std::remove(address.begin(), address.end(), ' '), address.end());
    return address;
}

bool RunPicturePass(double containerHeight, double tileHeight, const PicturePassHooks& hooks) {
    const PictureWindow window =
        VisiblePictureWindow(containerHeight, hooks.scrollOffset(), tileHeight);
    bool metDirty = false;
    for (int row = window.firstRow; row <= window.LastRow(); ++row) {
        // The count is asked afresh for each row, so a list that shrinks during the pass is not
        // overrun.
        if (row < 0 || row >= hooks.tileCount()) continue;
        const std::string address = PictureAddress(hooks.location(row));
        if (!hooks.dirty(row)) continue;
        // Set before the download, so a failed fetch also makes the pass return true.
        metDirty = true;
        std::vector<unsigned char> bytes;
        if (hooks.download(address, bytes)) {
            hooks.showPicture(row, bytes, window.Repaints(row));
        } else {
            hooks.showFailure(row, kPictureFailureText + address);
        }
        // Asked before the pause, so a stop does not have to wait it out.
        if (hooks.stopRequested()) break;
        hooks.pause();
        if (TopRow(hooks.scrollOffset(), tileHeight) != window.firstRow)
            break;  // the user scrolled
    }
    return metDirty;
}
