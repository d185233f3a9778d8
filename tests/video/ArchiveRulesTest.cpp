// The archive screen's plain rules: which files of a list play, how the list answer is read,
// which names may be played, the list and file addresses, and where markers lie.

#include "client/core/ArchiveList.h"
#include "client/core/ArchiveRows.h"
#include "client/video/VODRules.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The indexes a list of `count` elements plays, following the rule from the first file on.
std::vector<int> PlayedIndexes(int count) {
    // Index 0 is taken without asking the rule; from then on NextPlaylistIndex is asked with the
    // index played last, until it returns nothing. With three elements that gives 0, then 1, and
    // stops before 2, the last.
    std::vector<int> played;
    // An empty list must leave before index 0 is pushed, or the caller would read the first
    // element of an empty vector.
    if (count == 0) return played;
    played.push_back(0);
    int counter = 0;
    while (const auto next = NextPlaylistIndex(counter, count)) {
        played.push_back(*next);
        counter = *next;
        // A rule that never ends would hang the test; here it stops after 101 indexes and the
        // comparison fails instead.
        if (played.size() > 100) break;
    }
    return played;
}

// The final element is dropped whether or not it holds a name: "a|b|c|" splits into four elements
// and plays three, "a|b|c" splits into three and plays two. A list of one element still plays it.
TEST(ArchivePlaylist, AListPlaysAllButItsLastElementAndAlwaysItsFirst) {
    struct Case {
        const char* answer;
        Names played;
    } cases[] = {
        {"a|b|c", {"a", "b"}}, {"a|b|c|", {"a", "b", "c"}},
        {"a", {"a"}},          {"a|", {"a"}},
        {"a|b", {"a"}},        {"", {}},
    };
    for (const auto& c : cases) {
        const Names list = FileListFromString(c.answer);
        Names played;
        for (const int i : PlayedIndexes(static_cast<int>(list.size()))) played.push_back(list[i]);
        EXPECT_EQ(played, c.played) << c.answer;
    }
}

// A text with n bars gives n + 1 elements, so "a||b" keeps its empty middle. Blanks, commas,
// semicolons and line breaks belong to the names and are not trimmed.
TEST(ArchiveFileList, OnlyTheBarSeparatesAndEveryElementIsKept) {
    struct Case {
        const char* answer;
        Names names;
    } cases[] = {
        {"", {}},
        {"one.mp4", {"one.mp4"}},
        {"one.mp4|", {"one.mp4", ""}},
        {" go 1.mp4 |go,2.mp4;x|", {" go 1.mp4 ", "go,2.mp4;x", ""}},
        {"a||b", {"a", "", "b"}},
        {"|", {"", ""}},
        {"a\nb|c", {"a\nb", "c"}},
    };
    for (const auto& c : cases) EXPECT_EQ(FileListFromString(c.answer), c.names) << c.answer;
}

// Dots are refused only as the whole name, which is why "..mp4" passes and ".." does not.
// Separators of either kind, "?", "#" and control characters are refused wherever they stand.
TEST(ArchiveFileList, OnlyBareFileNamesArePlayable) {
    struct Case {
        const char* name;
        bool bare;
    } cases[] = {
        {"tbra3_r1_1.mp4", true},
        {"go 1 (final).mp4", true},
        {"..mp4", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../secret.mp4", false},
        {"sub/a.mp4", false},
        {"/etc/passwd", false},
        {"a\\b.mp4", false},
        {"a.mp4?x=1", false},
        {"a.mp4#t", false},
        {"a\nb.mp4", false},
        {"a\tb.mp4", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBareFileName(c.name), c.bare) << '"' << c.name << '"';
}

TEST(ArchiveAddresses, TheFileAddressNamesTheOnDemandApplicationAndRefusesOtherNames) {
    EXPECT_EQ(VodAddress("127.0.0.1", 1935, "tbra3_r1_1.mp4"),
              "rtmp://127.0.0.1:1935/vod/_definst_/mp4:tbra3_r1_1.mp4");
    // The blank stays as it is in a file address, unlike in the list address, where the token is
    // percent-encoded.
    EXPECT_EQ(VodAddress("media.test", 1937, "a b.mp4"),
              "rtmp://media.test:1937/vod/_definst_/mp4:a b.mp4");
    // The exception is caught by hand because its text counts too: it has to quote the refused
    // name and give the reason.
    try {
        VodAddress("127.0.0.1", 1935, "../x.mp4");
        ADD_FAILURE() << "a name with a folder was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"../x.mp4\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("not a plain file name"), std::string::npos)
            << e.what();
    }
}

// A base with or without a closing slash gives exactly one slash before dir_list.php. In the token
// "&" and "=" become %26 and %3D; left alone they would start another parameter.
TEST(ArchiveAddresses, TheListAddressCarriesTheKeysAndAnEncodedToken) {
    struct Case {
        const char* base;
        int prodid;
        int event;
        const char* rnd;
        const char* address;
    } cases[] = {
        {"http://127.0.0.1:8080", 1, 3, "tbra3_r1",
         "http://127.0.0.1:8080/dir_list.php?prodid=1&event=3&rnd=tbra3_r1"},
        {"http://127.0.0.1:8080/", 12, -1, "x",
         "http://127.0.0.1:8080/dir_list.php?prodid=12&event=-1&rnd=x"},
        {"https://web.test/lists", 2, 40, "a b&c=d/../e%",
         "https://web.test/lists/dir_list.php?prodid=2&event=40&rnd=a%20b%26c%3Dd%2F..%2Fe%25"},
        {"http://h", 1, 1, "", "http://h/dir_list.php?prodid=1&event=1&rnd="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveListAddress(c.base, c.prodid, c.event, c.rnd), c.address) << c.rnd;
    // Encoding goes byte by byte: the two UTF-8 bytes of one accented letter become %C3%A9, with
    // capital hex digits.
    EXPECT_EQ(PercentEncoded("Zz09-._~\xC3\xA9"), "Zz09-._~%C3%A9");
}

TEST(ArchiveAddresses, AnEmptyListSettingIsAnErrorNamingTheSetting) {
    try {
        ArchiveListAddress("", 1, 3, "tbra3_r1");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("[Web] ArchiveListURL"), std::string::npos)
            << e.what();
    }
}

TEST(ArchiveChooser, AnItemReadsDateColonTimeBlankDescription) {
    EXPECT_EQ(ArchiveChoiceText("2026-11-16", "09:00:00", "Open 4D first go"),
              "2026-11-16:09:00:00 Open 4D first go");
    EXPECT_EQ(ArchiveChoiceText("", "", ""), ": ");
}

// Worked through for the first case: the scale is 462 / 600 = 0.77, so position 30 lies at 23.1,
// the arrow 8 before it at 15.1 and the bar 8 after it at 31.1.
TEST(HighlightMarkers, MarkersLieAtThePositionScaledToTheBar) {
    struct Case {
        double position, width, maximum;
        double arrowX, barX;
    } cases[] = {
        {30, 462, 600, 30 * 462.0 / 600 - 8, 30 * 462.0 / 600 + 8},
        {0, 462, 600, -8, 8},
        {600, 462, 600, 454, 470},
        {30, 462, 0, -8, 8},  // no maximum yet: everything at the start
        {30, 462, -5, -8, 8},
    };
    for (const auto& c : cases) {
        // A maximum of zero or less has to give a scale of 0, not a division: each position then
        // lands on 0, with the arrow at -8 and the bar at 8.
        const MarkerGeometry g = MarkerAt(c.position, MarkerScale(c.width, c.maximum));
        EXPECT_DOUBLE_EQ(g.arrowX, c.arrowX) << c.position << " on " << c.width << "/" << c.maximum;
        EXPECT_DOUBLE_EQ(g.arrowY, 16);
        EXPECT_DOUBLE_EQ(g.barX, c.barX);
        EXPECT_DOUBLE_EQ(g.barY, 0);
    }
    EXPECT_NEAR(MarkerAt(30, MarkerScale(462, 600)).arrowX, 15.1, 1e-9);
}

}  // namespace
