/*
 * Checks that issued handles start at 0x00010000 or above and only grow, and that the last error
 * is kept until taken once, each new failure replacing the one before.
 */
#include "platform/core/handles.h"

#include <gtest/gtest.h>

using namespace kova::pm;

TEST(Handles, AreNeverReusedAndStartAboveThePseudoHandles) {
    uint32_t first = IssueHandle();
    EXPECT_GE(first, 0x00010000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_GT(IssueHandle(), first);
}

TEST(Handles, LastErrorIsTakenOnceAndTheLastFailureWins) {
    ULONG id = 0;
    const char* text = nullptr;
    // Empties the error slot left by earlier tests.
    while (TakeLastError(id, text)) {
    }
    SetError(SEVERITY_ERROR, PMERR_INVALID_HWND, "first");
    EXPECT_EQ(Fail(0, PMERR_INVALID_HPS, "GpiSetColor: invalid presentation space"), 0);
    ASSERT_TRUE(TakeLastError(id, text));
    // Severity sits in the high 16 bits; Fail replaced the earlier PMERR_INVALID_HWND.
    EXPECT_EQ(id, (SEVERITY_ERROR << 16) | PMERR_INVALID_HPS);
    EXPECT_STREQ(text, "GpiSetColor: invalid presentation space");
    EXPECT_FALSE(TakeLastError(id, text));
}
