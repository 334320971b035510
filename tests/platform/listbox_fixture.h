#ifndef KOVA_TESTS_PLATFORM_LISTBOX_FIXTURE_H
#define KOVA_TESTS_PLATFORM_LISTBOX_FIXTURE_H

// A headless session with an owner window ("ListOwner") that records the notifications of its
// controls (with the list box's selection as seen from inside the notification) and the keys
// they pass on, and helpers to make a list box and click its rows.

#include "platform/controls/listbox_internal.h"
#include "platform/pm.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ListNote {
    ULONG msg;
    USHORT id;
    USHORT code;           // WM_CONTROL code, scroll command, or WM_CHAR flags
    LONG value;            // scroll position, or the character/virtual key of a WM_CHAR
    std::vector<LONG> sel; // the list box's selection when a WM_CONTROL arrived
};

inline std::vector<ListNote>& ListNotes() {
    static std::vector<ListNote> notes;
    return notes;
}

// The list box's item texts, first to last.
inline std::vector<std::string> ReadItemTexts(HWND lb) {
    std::vector<std::string> out;
    const LONG n = LONGFROMMP(WinSendMsg(lb, LM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < n; ++i) {
        std::string t;
        kova::pm::controls::ListBoxItemText(lb, i, t);
        out.push_back(t);
    }
    return out;
}

// The two windows show the same pixels.
inline void ExpectSamePicture(HWND a, HWND b) {
    kova::pm::display::Picture pa, pb;
    ASSERT_TRUE(PlxCaptureWindow(a, &pa));
    ASSERT_TRUE(PlxCaptureWindow(b, &pb));
    EXPECT_TRUE(pa.width == pb.width && pa.height == pb.height && pa.pixels == pb.pixels);
}

inline std::vector<LONG> ReadSelection(HWND lb) {
    std::vector<LONG> out;
    for (LONG i = LIT_FIRST;;) {
        i = LONGFROMMP(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMLONG(i), 0));
        if (i == LIT_NONE)
            return out;
        out.push_back(i);
        if (out.size() > 1000000)
            return out;
    }
}

inline MRESULT ListOwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CONTROL:
        ListNotes().push_back(
            ListNote{msg, MPLO(mp1), MPHI(mp1), 0, ReadSelection(static_cast<HWND>(mp2))});
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        ListNotes().push_back(ListNote{msg, MPLO(mp1), MPHI(mp2), MPSLO(mp2), {}});
        return 0;
    case WM_CHAR:
        ListNotes().push_back(ListNote{msg, 0, MPLO(mp1), static_cast<LONG>(mp2), {}});
        return TRUE;
    case WM_PAINT: {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &r, 0xC0C0C0);
        WinEndPaint(hps);
        return 0;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlxOpenHeadless(640, 480));
        hab = WinInitialize(0);
        ASSERT_NE(hab, 0u);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, 0u);
        ASSERT_TRUE(WinRegisterClass(hab, "ListOwner", ListOwnerProc, 0, 0));
        owner = WinCreateWindow(HWND_DESKTOP, "ListOwner", "Owner", WS_VISIBLE, 0, 0, 400, 300, 0,
                                HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(owner, 0u);
        ListNotes().clear();
    }
    void TearDown() override {
        if (hmq)
            WinDestroyMsgQueue(hmq);
        if (hab)
            WinTerminate(hab);
        ListNotes().clear();
    }

    HWND MakeList(ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id = 10) {
        return WinCreateWindow(owner, WC_LISTBOX, "", WS_VISIBLE | style, x, y, cx, cy, owner,
                               HWND_TOP, id, nullptr, nullptr);
    }

    static void Fill(HWND lb, int n, const char* prefix = "Item ") {
        for (int i = 0; i < n; ++i) {
            const std::string text = prefix + std::to_string(i);
            WinSendMsg(lb, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(text.c_str()));
        }
    }

    static LONG Send(HWND lb, ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0) {
        return LONGFROMMP(WinSendMsg(lb, msg, mp1, mp2));
    }

    static std::string ItemText(HWND lb, LONG i) {
        char buf[256] = {};
        WinSendMsg(lb, LM_QUERYITEMTEXT, MP2(static_cast<ULONG>(i), sizeof buf), MPFROMP(buf));
        return buf;
    }

    // The desktop point at the middle of a wholly shown row.
    static POINTL RowPoint(HWND lb, LONG index) {
        RECTL r{};
        EXPECT_TRUE(kova::pm::controls::ListBoxRowRect(lb, index, r)) << "row " << index;
        POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
        WinMapWindowPoints(lb, HWND_DESKTOP, &p, 1);
        return p;
    }

    void ClickRow(HWND lb, LONG index, ULONG modifiers = 0) {
        HoldModifiers(modifiers, true);
        const POINTL p = RowPoint(lb, index);
        PlxInjectClick(p.x, p.y, 1);
        HoldModifiers(modifiers, false);
        Pump();
        PlxAdvanceClock(1000); // no double click with the next one
    }

    static void HoldModifiers(ULONG modifiers, bool down) {
        if (modifiers & PLX_SHIFT)
            PlxInjectKey(VK_SHIFT, nullptr, down ? PLX_SHIFT : 0, down);
        if (modifiers & PLX_CTRL)
            PlxInjectKey(VK_CTRL, nullptr, down ? modifiers : 0, down);
    }

    void Key(ULONG vk, ULONG modifiers = 0, const char* text = nullptr) {
        PlxInjectKey(vk, text, modifiers, TRUE);
        PlxInjectKey(vk, text, modifiers, FALSE);
        Pump();
    }

    LONG Pump() { return PlxPumpUntilIdle(100000, nullptr); }

    // The codes of the WM_CONTROL notifications so far (and forgets them).
    std::vector<USHORT> TakeCodes() {
        std::vector<USHORT> out;
        for (const ListNote& n : ListNotes())
            if (n.msg == WM_CONTROL)
                out.push_back(n.code);
        ListNotes().clear();
        return out;
    }

    HAB hab = 0;
    HMQ hmq = 0;
    HWND owner = 0;
};

#endif
