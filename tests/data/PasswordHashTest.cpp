#include <gtest/gtest.h>

#include "data/PasswordHash.h"

TEST(PasswordHashTest, HashesAreSaltedAndVerify)
{
    std::string a = password::Hash("s3cret");
    std::string b = password::Hash("s3cret");
    EXPECT_TRUE(password::IsHash(a));
    EXPECT_NE(a, b); // salted
    EXPECT_EQ(a.find("s3cret"), std::string::npos);
    EXPECT_LT(a.size(), 511u); // fits a field of the registration file
    EXPECT_TRUE(password::Verify(a, "s3cret"));
    EXPECT_FALSE(password::Verify(a, "S3cret"));
    EXPECT_FALSE(password::Verify(a, ""));
}

TEST(PasswordHashTest, EmptyAndOlderPlainPasswords)
{
    EXPECT_EQ(password::Hash(""), "");
    EXPECT_EQ(password::ForStorage(""), "");
    // A plain password from an older file: accepted as it stands, hashed when stored.
    EXPECT_TRUE(password::Verify("legacy", "legacy"));
    EXPECT_FALSE(password::Verify("legacy", "Legacy"));
    std::string stored = password::ForStorage("legacy");
    EXPECT_TRUE(password::IsHash(stored));
    EXPECT_TRUE(password::Verify(stored, "legacy"));
    EXPECT_EQ(password::ForStorage(stored), stored);
}
