// Reviewed pictures of menus: a menu bar at rest and with a highlighted item, a pull-down with
// checked, disabled and separator items and an open cascade, a disabled menu bar, a popup menu.
// Menus show above every window, so the pictures are cut from the desktop.

#include "menu_fixture.h"
#include "platform/display/reference.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kova::pm;

class MenuPictureTest : public MenuTest {
protected:
    // The desktop area of the frame and what lies below and to the right of it.
    display::Picture Shot(LONG width = 340, LONG height = 250) {
        display::Picture desk;
        EXPECT_TRUE(PlxCaptureDesktop(&desk));
        SWP f{};
        WinQueryWindowPos(frame, &f);
        display::Picture out;
        out.Reset(width, height);
        const LONG left = f.x, top = f.y + f.cy; // desktop coordinates, the frame's top-left
        for (LONG row = 0; row < height; ++row)
            for (LONG x = 0; x < width; ++x)
                out.pixels[static_cast<size_t>(row * width + x)] = desk.At(left + x, top - 1 - row);
        return out;
    }
    void Expect(const display::Picture& picture, const char* name) {
        std::string message;
        EXPECT_TRUE(display::MatchReferencePicture(
            picture, std::string(KOVA_REFERENCE_DIR) + "/" + name + ".png", KOVA_PICTURE_OUT_DIR,
            &message))
            << message;
    }
};

TEST_F(MenuPictureTest, BarAtRestAndWithAnOpenPullDownAndCascade) {
    Expect(Shot(340, 60), "menu_bar_default");
    WinSendMsg(bar, MM_SETITEMATTR, MP2(311, TRUE), MP2(MIA_CHECKED, MIA_CHECKED));
    WinSendMsg(bar, MM_SETITEMATTR, MP2(313, TRUE), MP2(MIA_DISABLED, MIA_DISABLED));
    Click(At(bar, "One"));
    Move(At(one, "Mar"));
    Move(At(mar, "A two"));
    Pump();
    Expect(Shot(), "menu_bar_pulldown_cascade");
}

TEST_F(MenuPictureTest, KeyboardModeHighlightsABarItem) {
    Key(VK_F10);
    Key(VK_RIGHT);
    Expect(Shot(340, 60), "menu_bar_keyboard");
}

TEST_F(MenuPictureTest, DisabledBarAndDisabledItem) {
    WinSendMsg(bar, MM_SETITEMATTR, MP2(2, FALSE), MP2(MIA_DISABLED, MIA_DISABLED));
    Pump();
    Expect(Shot(340, 60), "menu_bar_disabled_item");
    WinEnableWindow(bar, FALSE);
    Pump();
    Expect(Shot(340, 60), "menu_bar_disabled");
}

TEST_F(MenuPictureTest, PopupMenuWithAHighlightedItem) {
    popup = WinCreateWindow(client, WC_MENU, "", WS_VISIBLE, 0, 0, 0, 0, client, HWND_TOP, 0xFFFF,
                            nullptr, nullptr);
    popupSub = Submenu(popup, "~Add");
    Insert(popup, 101, "~Add", popupSub);
    Insert(popupSub, 103, "Sub1");
    Insert(popup, 102, "~Remove");
    Separator(popup, static_cast<USHORT>(-4));
    Insert(popup, 105, "Checked ~item");
    WinSendMsg(popup, MM_SETITEMATTR, MP2(105, FALSE), MP2(MIA_CHECKED, MIA_CHECKED));
    RECTL r{};
    WinQueryWindowRect(client, &r);
    ASSERT_TRUE(WinPopupMenu(client, client, popup, 40, r.yTop - 30, 0, 0x2C0));
    Pump();
    Move(At(popup, "Remove"));
    Expect(Shot(), "menu_popup");
}

} // namespace
