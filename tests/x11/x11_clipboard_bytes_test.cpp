// The clipboard's conversions and its size limit; no server needed.

#include "platform/display/x11/x11_clipboard.h"

#include <gtest/gtest.h>

using namespace kova::pm::display::x11;

TEST(X11ClipboardBytes, ServedTextsFitOneRequestOrAreRefused) {
    const std::string dessert = "Cr\x8ame br\x96l\x82"
                                "e"; // code page 850
    struct Case {
        std::string text;
        bool latin1;
        size_t maxRequest;
        bool served;
        std::string bytes;
    };
    const Case cases[] = {
        {dessert, false, 262144, true,
         "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
         "e"},
        {dessert, true, 262144, true,
         "Cr\xe8me br\xfbl\xe9"
         "e"},
        // The limit counts converted bytes: 40000 e acute are 80000 bytes of UTF-8 but 40000
        // of Latin-1.
        {std::string(40000, '\x82'), false, 65536, false, ""},
        {std::string(40000, '\x82'), true, 65536, true, std::string(40000, '\xe9')},
        // Never more than the fixed limit, however large the server's requests may be.
        {std::string(kClipboardServeLimit, 'x'), false, 64u << 20, true,
         std::string(kClipboardServeLimit, 'x')},
        {std::string(kClipboardServeLimit + 1, 'x'), false, 64u << 20, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text.size() << " bytes, latin1 " << c.latin1);
        std::string out = "stale";
        EXPECT_EQ(ServedClipboardBytes(c.text, c.latin1, c.maxRequest, out), c.served);
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(X11ClipboardBytes, PastedTextMarksAndCountsWhatTheCodePageLacks) {
    size_t replaced = 99;
    EXPECT_EQ(PastedClipboardText("\xc3\xb1 \xe2\x82\xac?", true, replaced), "\xa4 ??");
    EXPECT_EQ(replaced, 1u); // the euro sign; the question mark was there already
    // Latin-1 (STRING): every printable character is in the code page, control bytes are not.
    EXPECT_EQ(PastedClipboardText("\xf1\xe9?\x85", false, replaced), "\xa4\x82??");
    EXPECT_EQ(replaced, 1u);
}
