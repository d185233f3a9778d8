/*
 * Checks password hashing and verification through stored strings of the form
 * scheme$rounds$salt$hash. A table gives VerifyPassword fixed passwords and stored strings, so its
 * decisions are held against answers HashPassword had no part in. The other tests hash passwords
 * afresh and pass the result back through VerifyPassword and PasswordHashOutdated. Many of them
 * use 1000 rounds, which HashPassword accepts while it refuses 999, so they do far less work than
 * the default of 600000 would need.
 */
#include "platform/os/PasswordHash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::os::HashPassword;
using platform::os::VerifyPassword;

// Computed independently (Python hashlib.pbkdf2_hmac, SHA-256, salt "TavrolanSalt16By", 1000
// rounds).
const std::string kKnownHash =
    "pbkdf2_sha256$1000$VGF2cm9sYW5TYWx0MTZCeQ==$JnA+uC/9+YTGl2Lqg6ITPP9azp7XURn3NHU2B8wkxEI=";
// Same salt and rounds, for the password "pässwörd": it matches only when the UTF-8 bytes of the
// password are hashed as they stand.
const std::string kKnownUtf8Hash =
    "pbkdf2_sha256$1000$VGF2cm9sYW5TYWx0MTZCeQ==$8FAFIm976bXkYP1iCBhWBbsCI7rjhy+avY7ZCIxQXQ4=";

struct VerifyCase {
    // Ends up in the test's name, as in Decides/KnownAnswer, so it must be unique in the table and
    // hold only characters googletest allows there.
    const char* name;
    std::string password;
    std::string stored;
    bool expected;
};

class VerifyPasswordTable : public testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyPasswordTable, Decides) {
    EXPECT_EQ(VerifyPassword(GetParam().password, GetParam().stored), GetParam().expected);
}

// The malformed rows keep the right password and mostly alter one field of the known hash. "+1000"
// and "01000" would both read as 1000 to a lenient number parser and then match, so the rounds
// must be in plain decimal form. The salt without "==" would decode to the same bytes in a lenient
// decoder. The truncated hash is a true prefix, which a comparison over the stored length alone
// would accept. Two billion rounds must be refused before any hashing starts, or the case would
// run for a very long time.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyPasswordTable,
    testing::Values(
        VerifyCase{"KnownAnswer", "correct horse", kKnownHash, true},
        VerifyCase{"KnownAnswerUtf8", "pässwörd", kKnownUtf8Hash, true},
        VerifyCase{"WrongPassword", "correct horsE", kKnownHash, false},
        VerifyCase{"EmptyPassword", "", kKnownHash, false},
        VerifyCase{"PlainTextStored", "correct horse", "correct horse", false},
        VerifyCase{"EmptyStored", "", "", false},
        VerifyCase{"OtherScheme", "correct horse",
                   "pbkdf2_sha1$1000$VGF2cm9sYW5TYWx0MTZCeQ==$JnA+uC/"
                   "9+YTGl2Lqg6ITPP9azp7XURn3NHU2B8wkxEI=",
                   false},
        VerifyCase{"OtherRounds", "correct horse",
                   "pbkdf2_sha256$1001$VGF2cm9sYW5TYWx0MTZCeQ==$JnA+uC/"
                   "9+YTGl2Lqg6ITPP9azp7XURn3NHU2B8wkxEI=",
                   false},
        VerifyCase{"TooFewRounds", "correct horse",
                   "pbkdf2_sha256$999$VGF2cm9sYW5TYWx0MTZCeQ==$JnA+uC/"
                   "9+YTGl2Lqg6ITPP9azp7XURn3NHU2B8wkxEI=",
                   false},
        VerifyCase{"AbsurdRounds", "correct horse",
                   "pbkdf2_sha256$2000000000$VGF2cm9sYW5TYWx0MTZCeQ==$JnA+uC/"
                   "9+YTGl2Lqg6ITPP9azp7XURn3NHU2B8wkxEI=",
                   false},
        VerifyCase{"SignedRounds", "correct horse",
                   "pbkdf2_sha256$+1000$VGF2cm9sYW5TYWx0MTZCeQ==$JnA+uC/"
                   "9+YTGl2Lqg6ITPP9azp7XURn3NHU2B8wkxEI=",
                   false},
        VerifyCase{"LeadingZeroRounds", "correct horse",
                   "pbkdf2_sha256$01000$VGF2cm9sYW5TYWx0MTZCeQ==$JnA+uC/"
                   "9+YTGl2Lqg6ITPP9azp7XURn3NHU2B8wkxEI=",
                   false},
        VerifyCase{"SaltNotBase64", "correct horse",
                   "pbkdf2_sha256$1000$VGF2cm9sYW5TYWx0MTZCeQ$JnA+uC/"
                   "9+YTGl2Lqg6ITPP9azp7XURn3NHU2B8wkxEI=",
                   false},
        VerifyCase{"EmptySalt", "correct horse",
                   "pbkdf2_sha256$1000$$JnA+uC/9+YTGl2Lqg6ITPP9azp7XURn3NHU2B8wkxEI=", false},
        VerifyCase{"TruncatedHash", "correct horse",
                   "pbkdf2_sha256$1000$VGF2cm9sYW5TYWx0MTZCeQ==$JnA+uC/9+YTGl2Lq", false},
        VerifyCase{"EmptyHash", "correct horse", "pbkdf2_sha256$1000$VGF2cm9sYW5TYWx0MTZCeQ==$",
                   false},
        VerifyCase{"ExtraField", "correct horse", kKnownHash + "$", false},
        VerifyCase{"MissingField", "correct horse",
                   "pbkdf2_sha256$1000$JnA+uC/9+YTGl2Lqg6ITPP9azp7XURn3NHU2B8wkxEI=", false}),
    [](const testing::TestParamInfo<VerifyCase>& testCase) {
        // Without this function googletest would name the cases by index, and a failure would not
        // say which row it was.
        return std::string(testCase.param.name);
    });

TEST(PasswordHash, NewHashVerifiesAndHasTheStoredForm) {
    const std::string stored = HashPassword("s3cret pässword", 1000);
    EXPECT_TRUE(VerifyPassword("s3cret pässword", stored));
    // The two passwords differ only in "ä" against "a", so folding accents away would show here.
    EXPECT_FALSE(VerifyPassword("s3cret password", stored));
    // scheme, rounds, 16-byte salt (24 Base64 characters), 32-byte hash (44 characters)
    EXPECT_THAT(stored, testing::MatchesRegex(
                            R"(pbkdf2_sha256\$1000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=)"));
}

TEST(PasswordHash, DefaultRoundsAreStored) {
    const std::string stored = HashPassword("pw");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // string has this prefix.
    EXPECT_EQ(stored.rfind("pbkdf2_sha256$600000$", 0), 0u) << stored;
    EXPECT_TRUE(VerifyPassword("pw", stored));
    EXPECT_FALSE(platform::os::PasswordHashOutdated(stored));
}

TEST(PasswordHash, HashesWithFewerRoundsThanNewOnesAreOutdated) {
    EXPECT_GE(platform::os::kPasswordHashIterations, 600000);
    EXPECT_TRUE(platform::os::PasswordHashOutdated(kKnownHash));
    // 599999 and 600000 lie on either side of the limit. The check above lets the constant grow,
    // but these values and the prefix in DefaultRoundsAreStored fit a default of exactly 600000
    // and have to move with it.
    EXPECT_TRUE(platform::os::PasswordHashOutdated(HashPassword("pw", 599999)));
    EXPECT_FALSE(platform::os::PasswordHashOutdated(HashPassword("pw", 600000)));
    // Not a hash of this form: nothing to renew (and nothing verifies against it).
    EXPECT_FALSE(platform::os::PasswordHashOutdated("plain text"));
    EXPECT_FALSE(platform::os::PasswordHashOutdated(""));
}

// The salt travels inside the stored string, so each hash verifies without help from the other
// although the two texts differ.
TEST(PasswordHash, SaltMakesTwoHashesOfOnePasswordDiffer) {
    const std::string first = HashPassword("same", 1000);
    const std::string second = HashPassword("same", 1000);
    EXPECT_NE(first, second);
    EXPECT_TRUE(VerifyPassword("same", first));
    EXPECT_TRUE(VerifyPassword("same", second));
}

TEST(PasswordHash, RoundsOutsideTheRangeAreRefused) {
    EXPECT_THROW(HashPassword("pw", 999), std::invalid_argument);
    EXPECT_THROW(HashPassword("pw", 10000001), std::invalid_argument);
    EXPECT_THROW(HashPassword("pw", -5), std::invalid_argument);
}

}  // namespace
