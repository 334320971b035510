#include "base/version.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Version, IsMajorMinorPatch) {
    int major = -1, minor = -1, patch = -1;
    ASSERT_EQ(std::sscanf(KOVA_Version(), "%d.%d.%d", &major, &minor, &patch), 3);
    EXPECT_GE(major, 0);
}
