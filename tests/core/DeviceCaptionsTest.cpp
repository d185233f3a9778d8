// The device screen's captions: the running version in the form "Version 1.0.129" and the platform.

#include "client/core/DeviceCaptions.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceCaptions, TheVersionNumberShowsAsMajorMinorAndBuild) {
    const struct {
        const char* version;
        const char* caption;
    } cases[] = {
        {"100129", "Version 1.0.129"}, {"100130", "Version 1.0.130"}, {"203007", "Version 2.3.7"},
        {"1100000", "Version 11.0.0"}, {"abc", "Version abc"},        {"", "Version "},
        {"1001", "Version 1001"},      {"10012a", "Version 10012a"},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionCaption(c.version), c.caption) << c.version;
}

TEST(DeviceCaptions, ThePlatformIsNamedByItsKernel) {
    EXPECT_EQ(PlatformCaption("linux"), "Linux Desktop");
    EXPECT_EQ(PlatformCaption("winnt"), "Windows Desktop");
    EXPECT_EQ(PlatformCaption("darwin"), "macOS Desktop");
    EXPECT_EQ(PlatformCaption("freebsd"), "freebsd Desktop");
}

}  // namespace
