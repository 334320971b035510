#include "base/version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(Version, IsMajorMinorPatch) {
    int major = -1, minor = -1, patch = -1;
    ASSERT_EQ(std::sscanf(KOVA_Version(), "%d.%d.%d", &major, &minor, &patch), 3);
    EXPECT_GE(major, 0);
}

// The library reports the version the project is built and packaged as.
TEST(Version, IsTheProjectVersion) {
    EXPECT_EQ(std::string(KOVA_Version()), KOVA_PROJECT_VERSION);
}
