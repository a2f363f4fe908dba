/*
 * Runs every Google Test case after Google Test has parsed its flags and the throwing fatal
 * handler has been installed.
 */
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::InstallTestEnvironment();
    return RUN_ALL_TESTS();
}
