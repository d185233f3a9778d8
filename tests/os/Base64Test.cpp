#include "platform/os/Base64.h"

#include <gtest/gtest.h>

namespace {

using platform::os::Base64Decode;
using platform::os::Base64Encode;

struct KnownPair {
    std::string bytes;
    std::string text;
};

class Base64KnownPairs : public testing::TestWithParam<KnownPair> {};

TEST_P(Base64KnownPairs, EncodesAndDecodes) {
    const KnownPair& pair = GetParam();
    EXPECT_EQ(Base64Encode(pair.bytes), pair.text);
    const auto decoded = Base64Decode(pair.text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), pair.bytes);
}

// RFC 4648 test vectors, plus bytes that use the last two alphabet characters and a zero byte.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64KnownPairs,
                         testing::Values(KnownPair{"", ""}, KnownPair{"f", "Zg=="},
                                         KnownPair{"fo", "Zm8="}, KnownPair{"foo", "Zm9v"},
                                         KnownPair{"foob", "Zm9vYg=="},
                                         KnownPair{"fooba", "Zm9vYmE="},
                                         KnownPair{"foobar", "Zm9vYmFy"},
                                         KnownPair{std::string("\xfb\xff\x00", 3), "+/8A"}));

class Base64Invalid : public testing::TestWithParam<std::string> {};

TEST_P(Base64Invalid, IsRejected) {
    EXPECT_FALSE(Base64Decode(GetParam()).has_value()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Malformed, Base64Invalid,
                         testing::Values("Zg", "Zg=", "Zm9vY", "Zm9v\n", "Zm 9", "Zm9-", "Zm9_",
                                         "Z===", "====", "Zg==Zg==", "=Zm9", "Zm=v",
                                         "Zh==",  // spare bits set
                                         "Zm9=",  // spare bits set
                                         "Zm9vYmF\xc3"));

}  // namespace
