#ifndef KOVA_PLATFORM_PM_WIN_H
#define KOVA_PLATFORM_PM_WIN_H

// Window manager, message queue, frames, controls, dialogs and process calls of the
// window-system API: messages, styles, records, constants and the Win*/Dos* calls.

#include "platform/pm_base.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Predefined window classes: small numbers disguised as class pointers (below 0x10000).

/// Predefined window classes: frame, combination box, button, menu, static, entry field, list
/// box, scroll bar, title bar and multi-line editor.
///@{
#define KOVA_PM_CLASS(n) (reinterpret_cast<CLASS>(static_cast<uintptr_t>(n)))
#define WC_FRAME KOVA_PM_CLASS(1)
#define WC_COMBOBOX KOVA_PM_CLASS(2)
#define WC_BUTTON KOVA_PM_CLASS(3)
#define WC_MENU KOVA_PM_CLASS(4)
#define WC_STATIC KOVA_PM_CLASS(5)
#define WC_ENTRYFIELD KOVA_PM_CLASS(6)
#define WC_LISTBOX KOVA_PM_CLASS(7)
#define WC_SCROLLBAR KOVA_PM_CLASS(8)
#define WC_TITLEBAR KOVA_PM_CLASS(9)
#define WC_MLE KOVA_PM_CLASS(10)
///@}

/// The numeric value of a predefined class, 0 for a class name or NULL.
inline ULONG PredefinedClassNumber(CLASS cls) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(cls);
    return v != 0 && v < 0x10000u ? static_cast<ULONG>(v) : 0;
}

// ---------------------------------------------------------------------------------------------
// Window and class styles.

/// Window styles common to every class (the high word of the style).
///@{
constexpr ULONG WS_VISIBLE = 0x80000000u;
constexpr ULONG WS_DISABLED = 0x40000000u;
constexpr ULONG WS_CLIPCHILDREN = 0x20000000u;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000u;
constexpr ULONG WS_MINIMIZED = 0x01000000u;
constexpr ULONG WS_MAXIMIZED = 0x00800000u;
constexpr ULONG WS_TABSTOP = 0x00020000u;
constexpr ULONG WS_GROUP = 0x00010000u;
///@}

/// Class styles (WinRegisterClass): WM_MOVE when the desktop position changes, synchronous
/// painting, whole-window redraw after a size change.
///@{
constexpr ULONG CS_MOVENOTIFY = 0x1;
constexpr ULONG CS_SYNCPAINT = 0x2;
constexpr ULONG CS_SIZEREDRAW = 0x4;
///@}

/// Button styles (WC_BUTTON): the kind lives in the low four bits (BS_PRIMARYSTYLES).
///@{
constexpr ULONG BS_PUSHBUTTON = 0;
constexpr ULONG BS_CHECKBOX = 1;
constexpr ULONG BS_AUTOCHECKBOX = 2;
constexpr ULONG BS_RADIOBUTTON = 3;
constexpr ULONG BS_AUTORADIOBUTTON = 4;
constexpr ULONG BS_PRIMARYSTYLES = 0xF;
constexpr ULONG BS_DEFAULT = 0x0400;
///@}

/// Static styles (WC_STATIC): the kind lives in the low seven bits (SS_KINDMASK); the DT_* text
/// alignment, mnemonic and word-break flags share the low word.
///@{
constexpr ULONG SS_TEXT = 1;
constexpr ULONG SS_GROUPBOX = 2;
constexpr ULONG SS_FGNDFRAME = 3;
constexpr ULONG SS_KINDMASK = 0x7F;
constexpr ULONG DT_LEFT = 0;
constexpr ULONG DT_CENTER = 0x0100;
constexpr ULONG DT_RIGHT = 0x0200;
constexpr ULONG DT_TOP = 0;
constexpr ULONG DT_VCENTER = 0x0400;
constexpr ULONG DT_BOTTOM = 0x0800;
constexpr ULONG DT_MNEMONIC = 0x2000;
constexpr ULONG DT_WORDBREAK = 0x4000;
///@}

/// Entry field styles (WC_ENTRYFIELD): alignment, scrolling, margin, read-only, hidden text.
///@{
constexpr ULONG ES_LEFT = 0;
constexpr ULONG ES_CENTER = 0x1;
constexpr ULONG ES_RIGHT = 0x2;
constexpr ULONG ES_AUTOSCROLL = 0x4;
constexpr ULONG ES_MARGIN = 0x8;
constexpr ULONG ES_READONLY = 0x10;
constexpr ULONG ES_UNREADABLE = 0x20; ///< shows an asterisk per character, never copies
///@}

/// Multi-line editor styles (WC_MLE).
///@{
constexpr ULONG MLS_WORDWRAP = 0x1;
constexpr ULONG MLS_BORDER = 0x2;
constexpr ULONG MLS_VSCROLL = 0x4;
constexpr ULONG MLS_HSCROLL = 0x8;
constexpr ULONG MLS_READONLY = 0x10;
constexpr ULONG MLS_IGNORETAB = 0x20;
///@}

/// List box styles (WC_LISTBOX).
///@{
constexpr ULONG LS_MULTIPLESEL = 0x1;
constexpr ULONG LS_EXTENDEDSEL = 0x2;
constexpr ULONG LS_HORZSCROLL = 0x4;
constexpr ULONG LS_NOADJUSTPOS = 0x8;
///@}

/// Scroll bar orientation (WC_SCROLLBAR).
///@{
constexpr ULONG SBS_HORZ = 0;
constexpr ULONG SBS_VERT = 1;
///@}

/// Menu style (WC_MENU): a horizontal action bar; without it a vertical menu.
constexpr ULONG MS_ACTIONBAR = 0x1;

// ---------------------------------------------------------------------------------------------
// Frames.

/// Frame creation flags (WinCreateStdWindow): the frame controls and border to make.
///@{
constexpr ULONG FCF_TITLEBAR = 0x1;
constexpr ULONG FCF_SYSMENU = 0x2;
constexpr ULONG FCF_MENU = 0x4;
constexpr ULONG FCF_SIZEBORDER = 0x8;
constexpr ULONG FCF_MINBUTTON = 0x10;
constexpr ULONG FCF_MAXBUTTON = 0x20;
constexpr ULONG FCF_DLGBORDER = 0x100;
constexpr ULONG FCF_BORDER = 0x200;
constexpr ULONG FCF_TASKLIST = 0x800;
///@}

/// Window ids of the frame controls and of the client (WinWindowFromID on a frame).
///@{
constexpr ULONG FID_SYSMENU = 0x8001;
constexpr ULONG FID_TITLEBAR = 0x8002;
constexpr ULONG FID_MINMAX = 0x8003;
constexpr ULONG FID_MENU = 0x8005;
constexpr ULONG FID_CLIENT = 0x8006;
///@}

/// System commands, carried by WM_SYSCOMMAND to a frame.
///@{
constexpr ULONG SC_SIZE = 0x8011;
constexpr ULONG SC_MOVE = 0x8012;
constexpr ULONG SC_MINIMIZE = 0x8013;
constexpr ULONG SC_MAXIMIZE = 0x8014;
constexpr ULONG SC_CLOSE = 0x8015;
constexpr ULONG SC_RESTORE = 0x8016;
constexpr ULONG SC_SYSMENU = 0x8017;
///@}

/// TRACKINFO::fs flags: the frame edges a track moves (TF_MOVE: all of them, a move).
///@{
constexpr ULONG TF_LEFT = 0x1;
constexpr ULONG TF_TOP = 0x2;
constexpr ULONG TF_RIGHT = 0x4;
constexpr ULONG TF_BOTTOM = 0x8;
constexpr ULONG TF_MOVE = 0xF;
///@}

// ---------------------------------------------------------------------------------------------
// Window manager.

/// WinSetWindowPos flags (also SWP::fl from WinQueryWindowPos).
///@{
constexpr ULONG SWP_SIZE = 0x1;
constexpr ULONG SWP_MOVE = 0x2;
constexpr ULONG SWP_ZORDER = 0x4;
constexpr ULONG SWP_SHOW = 0x8;
constexpr ULONG SWP_HIDE = 0x10;
constexpr ULONG SWP_NOREDRAW = 0x20;
constexpr ULONG SWP_ACTIVATE = 0x40;
constexpr ULONG SWP_DEACTIVATE = 0x80;
constexpr ULONG SWP_MINIMIZE = 0x100;
constexpr ULONG SWP_MAXIMIZE = 0x200;
constexpr ULONG SWP_RESTORE = 0x400;
///@}

/// WinQueryWindow codes: siblings below and above, top and bottom child, owner, parent.
///@{
constexpr LONG QW_NEXT = 0;
constexpr LONG QW_PREV = 1;
constexpr LONG QW_TOP = 2;
constexpr LONG QW_BOTTOM = 3;
constexpr LONG QW_OWNER = 4;
constexpr LONG QW_PARENT = 5;
///@}

/// Window words: the id (WinQueryWindowUShort) and the style (WinQueryWindowULong).
///@{
constexpr LONG QWS_ID = -1;
constexpr LONG QWL_STYLE = -2;
///@}

/// Presentation parameter: a font as "points.face name" text.
constexpr ULONG PP_FONTNAMESIZE = 1;

/// WinPeekMsg: leave the message in the queue, or take it out.
///@{
constexpr ULONG PM_NOREMOVE = 0;
constexpr ULONG PM_REMOVE = 1;
///@}

/// WinScrollWindow flags: move the children too; invalidate the area left uncovered.
///@{
constexpr ULONG SW_SCROLLCHILDREN = 0x1;
constexpr ULONG SW_INVALIDATERGN = 0x2;
///@}

/// The hit-test code in the low half of a mouse message's mp2.
constexpr USHORT HT_NORMAL = 0;

// ---------------------------------------------------------------------------------------------
// Messages.

/// Window messages. WM_USER is the first number free for programs.
///@{
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_DESTROY = 0x0002;
constexpr ULONG WM_MOVE = 0x0006;
constexpr ULONG WM_SIZE = 0x0007;
constexpr ULONG WM_SETFOCUS = 0x000F;
constexpr ULONG WM_PAINT = 0x0023;
constexpr ULONG WM_CLOSE = 0x0029;
constexpr ULONG WM_MENUSELECT = 0x0034;
constexpr ULONG WM_MENUEND = 0x0035;
constexpr ULONG WM_MOUSEMOVE = 0x0070;
constexpr ULONG WM_BUTTON1DOWN = 0x0071;
constexpr ULONG WM_BUTTON1UP = 0x0072;
constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
constexpr ULONG WM_BUTTON2DOWN = 0x0074;
constexpr ULONG WM_BUTTON2UP = 0x0075;
constexpr ULONG WM_BUTTON2DBLCLK = 0x0076;
constexpr ULONG WM_BUTTON3DOWN = 0x0077;
constexpr ULONG WM_BUTTON3UP = 0x0078;
constexpr ULONG WM_BUTTON3DBLCLK = 0x0079;
constexpr ULONG WM_CHAR = 0x007A;
constexpr ULONG WM_CREATE = 0x0101;
constexpr ULONG WM_TIMER = 0x0108;
constexpr ULONG WM_QUIT = 0x0109;
constexpr ULONG WM_COMMAND = 0x0110;
constexpr ULONG WM_SYSCOMMAND = 0x0111;
constexpr ULONG WM_CONTROL = 0x0112;
constexpr ULONG WM_VSCROLL = 0x0113;
constexpr ULONG WM_HSCROLL = 0x0114;
constexpr ULONG WM_ERASEBACKGROUND = 0x0120;
constexpr ULONG WM_MINMAXFRAME = 0x0121;
constexpr ULONG WM_QUERYTRACKINFO = 0x0122;
constexpr ULONG WM_UPDATEFRAME = 0x0123;
constexpr ULONG WM_USER = 0x1000;
///@}

/// Control messages: buttons (BM_), list boxes (LM_), entry fields (EM_), multi-line editors
/// (MLM_), scroll bars (SBM_) and menus (MM_).
///@{
constexpr ULONG BM_QUERYCHECK = 0x0201;
constexpr ULONG BM_SETCHECK = 0x0202;
constexpr ULONG LM_QUERYITEMCOUNT = 0x0220;
constexpr ULONG LM_INSERTITEM = 0x0221;
constexpr ULONG LM_SETTOPINDEX = 0x0222;
constexpr ULONG LM_DELETEITEM = 0x0223;
constexpr ULONG LM_SELECTITEM = 0x0224;
constexpr ULONG LM_QUERYSELECTION = 0x0225;
constexpr ULONG LM_SETITEMTEXT = 0x0226;
constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0227;
constexpr ULONG LM_QUERYITEMTEXT = 0x0228;
constexpr ULONG LM_QUERYTOPINDEX = 0x0229;
constexpr ULONG LM_DELETEALL = 0x022A;
constexpr ULONG LM_SEARCHSTRING = 0x022B; ///< mp1 MP2(LSS_*, start or LIT_FIRST), mp2 text
/// mp1 const LBOXINFO*, mp2 const char* const* texts; answers the count inserted or LIT_ERROR
constexpr ULONG LM_INSERTMULTITEMS = 0x022C;
constexpr ULONG EM_QUERYCHANGED = 0x0240;
constexpr ULONG EM_QUERYSEL = 0x0241;
constexpr ULONG EM_SETSEL = 0x0242;
constexpr ULONG EM_SETTEXTLIMIT = 0x0243;
constexpr ULONG EM_CUT = 0x0244;
constexpr ULONG EM_COPY = 0x0245;
constexpr ULONG EM_PASTE = 0x0246;
constexpr ULONG EM_CLEAR = 0x0247;
constexpr ULONG EM_SETREADONLY = 0x0248;   ///< mp1 TRUE/FALSE; answers the previous state
constexpr ULONG EM_SETINSERTMODE = 0x0249; ///< mp1 TRUE insert, FALSE overwrite; answers previous
constexpr ULONG MLM_SETTEXTLIMIT = 0x0260;
constexpr ULONG MLM_QUERYTEXTLIMIT = 0x0261;
constexpr ULONG MLM_SETSEL = 0x0262;
constexpr ULONG MLM_QUERYSEL = 0x0263;
constexpr ULONG SBM_SETSCROLLBAR = 0x0280;
constexpr ULONG SBM_SETPOS = 0x0281;
constexpr ULONG SBM_QUERYPOS = 0x0282;
constexpr ULONG SBM_QUERYRANGE = 0x0283;
constexpr ULONG SBM_SETTHUMBSIZE = 0x0284;
constexpr ULONG MM_INSERTITEM = 0x02A0;
constexpr ULONG MM_REMOVEITEM = 0x02A1;
constexpr ULONG MM_SETITEMATTR = 0x02A2;
constexpr ULONG MM_QUERYITEMATTR = 0x02A3;
constexpr ULONG MM_SETITEMTEXT = 0x02A4;
constexpr ULONG MM_QUERYITEMTEXT = 0x02A5;
constexpr ULONG MM_QUERYITEMCOUNT = 0x02A6;
constexpr ULONG MM_QUERYITEM = 0x02A7;
constexpr ULONG MM_DELETEITEM = 0x02A8;         ///< as MM_REMOVEITEM, and destroys the sub-menu
constexpr ULONG MM_ITEMIDFROMPOSITION = 0x02A9; ///< mp1 position -> id, MIT_ERROR if none
constexpr ULONG MM_ITEMPOSITIONFROMID = 0x02AA; ///< mp1 MP2(id, 0) -> position, MIT_NONE if none
///@}

/// Command sources (WM_COMMAND) and the notification codes of WM_CONTROL, WM_VSCROLL and
/// WM_HSCROLL.
///@{
constexpr USHORT CMDSRC_OTHER = 0;
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_MENU = 2;
constexpr USHORT CMDSRC_ACCELERATOR = 3;
constexpr USHORT BN_CLICKED = 1;
constexpr USHORT LN_SELECT = 1;
constexpr USHORT LN_ENTER = 2;
constexpr USHORT SB_LINEUP = 1;
constexpr USHORT SB_LINELEFT = 1;
constexpr USHORT SB_LINEDOWN = 2;
constexpr USHORT SB_LINERIGHT = 2;
constexpr USHORT SB_PAGEUP = 3;
constexpr USHORT SB_PAGELEFT = 3;
constexpr USHORT SB_PAGEDOWN = 4;
constexpr USHORT SB_PAGERIGHT = 4;
constexpr USHORT SB_SLIDERTRACK = 5;
constexpr USHORT SB_SLIDERPOSITION = 6;
constexpr USHORT SB_ENDSCROLL = 7;
///@}

// ---------------------------------------------------------------------------------------------
// Keyboard.

/// WM_CHAR flags: which fields are valid, the shift state, key up, repeat.
///@{
constexpr USHORT KC_CHAR = 0x1;
constexpr USHORT KC_VIRTUALKEY = 0x2;
constexpr USHORT KC_SHIFT = 0x4;
constexpr USHORT KC_CTRL = 0x8;
constexpr USHORT KC_ALT = 0x10;
constexpr USHORT KC_SCANCODE = 0x20;
constexpr USHORT KC_KEYUP = 0x40;
constexpr USHORT KC_PREVDOWN = 0x80;
constexpr USHORT KC_LONEKEY = 0x100;
///@}

/// Virtual key codes (WM_CHAR with KC_VIRTUALKEY, WinGetKeyState).
///@{
constexpr USHORT VK_BREAK = 0x01;
constexpr USHORT VK_BACKSPACE = 0x02;
constexpr USHORT VK_TAB = 0x03;
constexpr USHORT VK_BACKTAB = 0x04;
constexpr USHORT VK_NEWLINE = 0x05;
constexpr USHORT VK_ESC = 0x06;
constexpr USHORT VK_SPACE = 0x07;
constexpr USHORT VK_ENTER = 0x0B;
constexpr USHORT VK_HOME = 0x11;
constexpr USHORT VK_END = 0x12;
constexpr USHORT VK_LEFT = 0x13;
constexpr USHORT VK_UP = 0x14;
constexpr USHORT VK_RIGHT = 0x15;
constexpr USHORT VK_DOWN = 0x16;
constexpr USHORT VK_PAGEUP = 0x17;
constexpr USHORT VK_PAGEDOWN = 0x18;
constexpr USHORT VK_INSERT = 0x19;
constexpr USHORT VK_DELETE = 0x1A;
constexpr USHORT VK_SHIFT = 0x20;
constexpr USHORT VK_CTRL = 0x21;
constexpr USHORT VK_ALT = 0x22;
constexpr USHORT VK_ALTGRAF = 0x23;
constexpr USHORT VK_CAPSLOCK = 0x24;
constexpr USHORT VK_NUMLOCK = 0x25;
constexpr USHORT VK_SCRLLOCK = 0x26;
constexpr USHORT VK_PAUSE = 0x27;
constexpr USHORT VK_PRINTSCRN = 0x28;
constexpr USHORT VK_SYSRQ = 0x29;
constexpr USHORT VK_F1 = 0x30;
constexpr USHORT VK_F2 = 0x31;
constexpr USHORT VK_F3 = 0x32;
constexpr USHORT VK_F4 = 0x33;
constexpr USHORT VK_F5 = 0x34;
constexpr USHORT VK_F6 = 0x35;
constexpr USHORT VK_F7 = 0x36;
constexpr USHORT VK_F8 = 0x37;
constexpr USHORT VK_F9 = 0x38;
constexpr USHORT VK_F10 = 0x39;
constexpr USHORT VK_F11 = 0x3A;
constexpr USHORT VK_F12 = 0x3B;
constexpr USHORT VK_BUTTON1 = 0x3D;
constexpr USHORT VK_BUTTON2 = 0x3E;
constexpr USHORT VK_BUTTON3 = 0x3F;
///@}

// ---------------------------------------------------------------------------------------------
// Pointers.

/// System pointer ids (WinQuerySysPointer).
///@{
constexpr LONG SPTR_ARROW = 1;
constexpr LONG SPTR_TEXT = 2;
constexpr LONG SPTR_WAIT = 3;
constexpr LONG SPTR_MOVE = 4;
constexpr LONG SPTR_SIZENWSE = 5;
constexpr LONG SPTR_SIZENESW = 6;
constexpr LONG SPTR_SIZEWE = 7;
constexpr LONG SPTR_SIZENS = 8;
///@}
constexpr HPOINTER SPTR_HANDLE_BASE = 0x0000F000u; ///< system pointer handle = base + SPTR_* id

// ---------------------------------------------------------------------------------------------
// Menus.

/// Menu item styles (MENUITEM::afStyle).
///@{
constexpr USHORT MIS_TEXT = 0x1;
constexpr USHORT MIS_BITMAP = 0x2;
constexpr USHORT MIS_SEPARATOR = 0x4;
constexpr USHORT MIS_SUBMENU = 0x10;
///@}
/// Menu item attributes (MENUITEM::afAttribute, MM_SETITEMATTR).
///@{
constexpr USHORT MIA_CHECKED = 0x2000;
constexpr USHORT MIA_DISABLED = 0x4000;
constexpr USHORT MIA_HILITED = 0x8000;
///@}
/// Menu item positions and answers: append, not found, failure.
///@{
constexpr SHORT MIT_END = -1;
constexpr SHORT MIT_NONE = -1;
constexpr SHORT MIT_ERROR = -3;
///@}
/// WinPopupMenu flags: the mouse buttons that can choose an item, keyboard use.
///@{
constexpr ULONG PU_POSITIONONITEM = 0x1;
constexpr ULONG PU_MOUSEBUTTON1 = 0x40;
constexpr ULONG PU_MOUSEBUTTON2 = 0x80;
constexpr ULONG PU_MOUSEBUTTON3 = 0x100;
constexpr ULONG PU_KEYBOARD = 0x200;
///@}

// ---------------------------------------------------------------------------------------------
// Lists and editors.

/// List box item indices and answers: append, none, search from the start, sorted insertion,
/// failure.
///@{
constexpr LONG LIT_END = -1;
constexpr LONG LIT_NONE = -1;
constexpr LONG LIT_FIRST = -1;
constexpr LONG LIT_SORTASCENDING = -2;
constexpr LONG LIT_SORTDESCENDING = -3;
constexpr LONG LIT_ERROR = -4;
///@}
/// LM_SEARCHSTRING match flags.
///@{
constexpr USHORT LSS_SUBSTRING = 0x1; ///< anywhere in the item (else the whole item)
constexpr USHORT LSS_PREFIX = 0x2;    ///< at the start of the item
constexpr USHORT LSS_CASESENSITIVE = 0x4;
///@}
/// MLM_QUERYSEL: which end of the selection to answer.
///@{
constexpr ULONG MLFQS_MINMAXSEL = 0;
constexpr ULONG MLFQS_MINSEL = 1;
constexpr ULONG MLFQS_MAXSEL = 2;
constexpr ULONG MLFQS_ANCHORSEL = 3;
constexpr ULONG MLFQS_CURSORSEL = 4;
///@}

// ---------------------------------------------------------------------------------------------
// Dialogs.

/// WinMessageBox style: buttons (low four bits), icon (bits 4-7), default button, modality
/// and a movable box.
///@{
constexpr ULONG MB_OK = 0;
constexpr ULONG MB_OKCANCEL = 1;
constexpr ULONG MB_RETRYCANCEL = 2;
constexpr ULONG MB_ABORTRETRYIGNORE = 3;
constexpr ULONG MB_YESNO = 4;
constexpr ULONG MB_YESNOCANCEL = 5;
constexpr ULONG MB_CANCEL = 6;
constexpr ULONG MB_ENTER = 7;
constexpr ULONG MB_ENTERCANCEL = 8;
constexpr ULONG MB_NOICON = 0;
constexpr ULONG MB_ICONQUESTION = 0x10;
constexpr ULONG MB_ICONEXCLAMATION = 0x20;
constexpr ULONG MB_ICONASTERISK = 0x30;
constexpr ULONG MB_ICONHAND = 0x40;
constexpr ULONG MB_QUERY = 0x10;
constexpr ULONG MB_WARNING = 0x20;
constexpr ULONG MB_INFORMATION = 0x30;
constexpr ULONG MB_ERROR = 0x40;
constexpr ULONG MB_DEFBUTTON1 = 0;
constexpr ULONG MB_DEFBUTTON2 = 0x100;
constexpr ULONG MB_DEFBUTTON3 = 0x200;
constexpr ULONG MB_APPLMODAL = 0;
constexpr ULONG MB_SYSTEMMODAL = 0x1000;
constexpr ULONG MB_MOVEABLE = 0x4000;
///@}

/// WinMessageBox answers: the pressed button, MBID_ERROR when the box cannot be shown.
///@{
constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_ABORT = 3;
constexpr ULONG MBID_RETRY = 4;
constexpr ULONG MBID_IGNORE = 5;
constexpr ULONG MBID_YES = 6;
constexpr ULONG MBID_NO = 7;
constexpr ULONG MBID_ENTER = 9;
constexpr ULONG MBID_ERROR = 0xFFFF;
///@}

/// Dialog results (FILEDLG::lReturn).
///@{
constexpr LONG DID_OK = 1;
constexpr LONG DID_CANCEL = 2;
///@}
/// FILEDLG::fl flags: centre on the owner, open or save-as dialog.
///@{
constexpr ULONG FDS_CENTER = 0x1;
constexpr ULONG FDS_OPEN_DIALOG = 0x100;
constexpr ULONG FDS_SAVEAS_DIALOG = 0x200;
///@}
/// FILEDLG::lSRC error codes.
///@{
constexpr LONG FDS_ERR_NONE = 0;
constexpr LONG FDS_ERR_PATH_TOO_LONG = 1;
constexpr LONG FDS_ERR_BAD_RECORD = 2;
///@}
/// Bytes of a full path field, NUL included.
constexpr size_t CCHMAXPATH = 260;

// ---------------------------------------------------------------------------------------------
// Records.

/// A queued message as WinGetMsg and WinPeekMsg hand it out.
struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time; ///< milliseconds of a monotonic clock
    POINTL ptl; ///< pointer position in desktop coordinates
    ULONG reserved;
};

/// A window's position, size and state (WinQueryWindowPos); x, y in the parent's coordinates.
struct SWP {
    ULONG fl;
    LONG x;
    LONG y;
    LONG cx;
    LONG cy;
    HWND hwndInsertBehind;
    HWND hwnd;
};

/// Limits of a frame move or resize, filled in by the frame's WM_QUERYTRACKINFO.
struct TRACKINFO {
    LONG cxBorder;
    LONG cyBorder;
    LONG cxGrid;
    LONG cyGrid;
    LONG cxKeyboard;
    LONG cyKeyboard;
    RECTL rclTrack;
    RECTL rclBoundary;
    POINTL ptlMinTrackSize;
    POINTL ptlMaxTrackSize;
    ULONG fs; ///< TF_* flags
};

/// The creation arguments, passed with WM_CREATE (mp2) to the new window.
struct CREATEINFO {
    ULONG cb;
    HWND hwndParent;
    HWND hwndOwner;
    HWND hwndInsertBehind;
    CLASS pszClass;
    const char* pszText;
    ULONG flStyle;
    LONG x;
    LONG y;
    LONG cx;
    LONG cy;
    ULONG id;
    void* pCtlData;
    void* pPresParams;
};

/// A menu item (MM_INSERTITEM, MM_QUERYITEM): position, MIS_* style, MIA_* attributes, id,
/// sub-menu window (0 if none).
struct MENUITEM {
    SHORT iPosition;
    USHORT afStyle;
    USHORT afAttribute;
    USHORT id;
    HWND hwndSubMenu;
    uintptr_t hItem;
};

/// Where LM_INSERTMULTITEMS inserts (an index, LIT_END; no sorting flags) and how many texts.
struct LBOXINFO {
    LONG lItemIndex;
    ULONG ulItemCount;
    ULONG reserved;
    ULONG reserved2;
};

/// Process information block (DosGetInfoBlocks).
struct PIB {
    ULONG pib_ulpid; ///< first field: the process identifier
    ULONG pib_ulppid;
    const char* pib_pchcmd;
    const char* pib_pchenv;
};

/// Thread information block (DosGetInfoBlocks).
struct TIB {
    ULONG tib_ultid;
    ULONG tib_ulpri;
};

/// The file dialog record (WinFileDlg): cbSize must be sizeof(FILEDLG); szFullFile holds the
/// initial directory and pattern, and receives the chosen file's full path.
struct FILEDLG {
    ULONG cbSize;
    ULONG fl;
    ULONG ulUser;
    LONG lReturn;
    LONG lSRC;
    const char* pszTitle;
    const char* pszOKButton;
    const char* pszIType;
    const char* pszIDrive;
    char szFullFile[CCHMAXPATH];
    unsigned char reserved[328 - 4 * 5 - 4 - 4 * sizeof(void*) - CCHMAXPATH];
};
static_assert(sizeof(FILEDLG) == 328, "the stored record size is 328 bytes");

// ---------------------------------------------------------------------------------------------
// Session and process.

/// Opens the session and its display; answers the anchor block (the same one when already
/// open), 0 when no display can be opened.
HAB WinInitialize(ULONG options);
/// Destroys every window and closes the session and its display.
BOOL WinTerminate(HAB hab);
/// Creates the message queue (one per session); 0 when the session is not open or a queue exists.
HMQ WinCreateMsgQueue(HAB hab, LONG size);
/// Destroys every window, the timers and the pending messages, then the queue.
BOOL WinDestroyMsgQueue(HMQ hmq);
/// Registers (or replaces) an application class: its name, window procedure and CS_* style.
BOOL WinRegisterClass(HAB hab, const char* name, PFNWP proc, ULONG classStyle, ULONG dataBytes);
/// Takes the last error and answers it as a record with its text (free it with
/// WinFreeErrorInfo); NULL when no error is pending.
ERRINFO* WinGetErrorInfo(HAB hab);
/// Frees a record from WinGetErrorInfo.
BOOL WinFreeErrorInfo(ERRINFO* info);
/// Takes the last error id ((severity << 16) | code); 0 when none is pending.
ULONG WinGetLastError(HAB hab);
/// Points *tib and *pib (either may be NULL) at the thread and process information blocks.
ULONG DosGetInfoBlocks(TIB** tib, PIB** pib);
/// Sounds a tone of 37..32767 Hz for durationMs; ERROR_INVALID_FREQUENCY otherwise.
ULONG DosBeep(ULONG frequencyHz, ULONG durationMs);

// ---------------------------------------------------------------------------------------------
// Windows.

/// Creates a window of class cls at (x, y) in parent's coordinates with size cx by cy, z-placed
/// behind `behind`, and sends it WM_CREATE; 0 on failure.
HWND WinCreateWindow(HWND parent, CLASS cls, const char* text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND behind, ULONG id, void* ctlData, void* presParams);
/// Creates a frame with the FCF_* controls in *flags and, with clientClass, its client (id
/// FID_CLIENT, stored in *client); answers the frame, 0 on failure.
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* flags, CLASS clientClass,
                        const char* title, ULONG clientStyle, ULONG module, ULONG resourceId,
                        HWND* client);
/// Destroys a window and its descendants, sending them WM_DESTROY.
BOOL WinDestroyWindow(HWND hwnd);
/// TRUE for a window that exists and is not being destroyed.
BOOL WinIsWindow(HAB hab, HWND hwnd);
/// The first immediate child of parent whose id is the low 16 bits of id; 0 if none.
HWND WinWindowFromID(HWND parent, ULONG id);
/// A related window by QW_* code (sibling in z-order, top or bottom child, owner, parent);
/// 0 if none.
HWND WinQueryWindow(HWND hwnd, LONG code);
/// The desktop window.
HWND WinQueryDesktopWindow(HAB hab, HDC hdc);
/// The topmost showing, hit-visible descendant of parent (or parent itself) under a point given in
/// parent's coordinates; with children FALSE only parent's immediate children are searched.
HWND WinWindowFromPoint(HWND parent, const POINTL* point, BOOL children);

/// Moves, sizes, re-stacks, shows, hides, activates, minimises, maximises or restores a window
/// as the SWP_* flags say; sends WM_SIZE on a size change, WM_MOVE to CS_MOVENOTIFY windows.
BOOL WinSetWindowPos(HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags);
/// Fills swp with the window's position, size, the window above it and its SWP_* state.
BOOL WinQueryWindowPos(HWND hwnd, SWP* swp);
/// The window's rectangle in its own coordinates: (0, 0, cx, cy).
BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect);
/// Converts count points from the coordinates of window `from` to those of window `to`.
BOOL WinMapWindowPoints(HWND from, HWND to, POINTL* points, LONG count);
/// Converts a frame rectangle to its client rectangle (clientFromFrame TRUE) or back.
BOOL WinCalcFrameRect(HWND frame, RECTL* rect, BOOL clientFromFrame);

/// Sets the window's text (a frame's title, a control's contents).
BOOL WinSetWindowText(HWND hwnd, const char* text);
/// The length of the window's text in bytes.
LONG WinQueryWindowTextLength(HWND hwnd);
/// Copies up to cch - 1 bytes of the text and a NUL into buffer; answers the bytes copied.
LONG WinQueryWindowText(HWND hwnd, LONG cch, char* buffer);
/// A window word: QWL_STYLE (with WS_MINIMIZED/WS_MAXIMIZED for frames); 0 otherwise.
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
/// Sets a window word: QWL_STYLE only.
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value);
/// A window word: QWS_ID only.
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
/// Sets a presentation parameter (PP_FONTNAMESIZE only) and repaints the window.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG bytes, const void* value);
/// Copies the parameter of hwnd, or with inherit TRUE of its nearest ancestor that has it; answers
/// the bytes copied (0 when none).
ULONG WinQueryPresParam(HWND hwnd, ULONG id, BOOL inherit, ULONG bytes, void* value);

/// Enables or disables a window (WS_DISABLED).
BOOL WinEnableWindow(HWND hwnd, BOOL enable);
/// Shows or hides a window (WS_VISIBLE).
BOOL WinShowWindow(HWND hwnd, BOOL show);
/// TRUE when the window and all its ancestors are visible.
BOOL WinIsWindowVisible(HWND hwnd);
/// TRUE when the window and all its ancestors are enabled.
BOOL WinIsWindowEnabled(HWND hwnd);
/// Replaces the window's procedure; answers the previous one (NULL on error).
PFNWP WinSubclassWindow(HWND hwnd, PFNWP proc);

/// Gives the keyboard focus to hwnd (0 or the desktop: to no window), activating its top-level
/// window.
BOOL WinSetFocus(HWND desktop, HWND hwnd);
/// The window with the focus; 0 if none.
HWND WinQueryFocus(HWND desktop);
/// The active top-level window; 0 if none.
HWND WinQueryActiveWindow(HWND desktop);
/// Sends all mouse input to hwnd; 0 releases the capture.
BOOL WinSetCapture(HWND desktop, HWND hwnd);
/// The window holding the mouse capture; 0 if none.
HWND WinQueryCapture(HWND desktop);
/// The state of a virtual key: bit 15 (0x8000) and up set while it is down, bit 0 while toggled.
LONG WinGetKeyState(HWND desktop, LONG vk);

/// The mouse pointer position in desktop coordinates.
BOOL WinQueryPointerPos(HWND desktop, POINTL* point);
/// The handle of a system pointer (SPTR_*), fixed for the run; 0 for an unknown id.
HPOINTER WinQuerySysPointer(HWND desktop, LONG id, BOOL copy);
/// Sets the mouse pointer shape (a WinQuerySysPointer handle, or 0).
BOOL WinSetPointer(HWND desktop, HPOINTER pointer);
/// The current mouse pointer shape.
HPOINTER WinQueryPointer(HWND desktop);

// ---------------------------------------------------------------------------------------------
// Painting.

/// Adds rect (NULL: the whole window) to the update region, with descendants TRUE also to
/// the children's.
BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL descendants);
/// Removes rect (NULL: all) from the update region, with descendants TRUE also from the children's.
BOOL WinValidateRect(HWND hwnd, const RECTL* rect, BOOL descendants);
/// Stores the bounds of the update region; FALSE when it is empty.
BOOL WinQueryUpdateRect(HWND hwnd, RECTL* rect);
/// Paints the window and its descendants now where they need it.
BOOL WinUpdateWindow(HWND hwnd);
/// In WM_PAINT: a space clipped to the update region, which becomes valid; rect receives its
/// bounds. End with WinEndPaint. The hps argument is ignored.
HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* rect);
/// Ends painting and frees the space from WinBeginPaint.
BOOL WinEndPaint(HPS hps);
/// A new space for drawing anywhere in the window until WinReleasePS; 0 on error.
HPS WinGetPS(HWND hwnd);
/// Frees a space, its logical fonts and its regions.
BOOL WinReleasePS(HPS hps);
/// Fills a half-open rectangle with color, overpainting.
BOOL WinFillRect(HPS hps, const RECTL* rect, LONG color);
/// Inverts the pixels of a half-open rectangle.
BOOL WinInvertRect(HPS hps, const RECTL* rect);
/// Moves the window's pixels inside scroll and clip (NULL: the whole window) by (dx, dy); update
/// receives the bounds of the uncovered area. Answers a region complexity (RGN_*).
LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* scroll, const RECTL* clip,
                     HRGN updateRegion, RECTL* update, ULONG flags);

// ---------------------------------------------------------------------------------------------
// Timers, messages and the loop.

/// Starts (or restarts) timer id of hwnd, posting WM_TIMER every ms milliseconds (at least 10);
/// with hwnd 0 a free id is chosen. Answers the id, 0 on error.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG id, ULONG ms);
/// Stops a timer; FALSE when there is no such timer.
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG id);

/// Waits for the next message and takes it out of the queue (the filter arguments are
/// ignored); FALSE for WM_QUIT or without a queue.
BOOL WinGetMsg(HAB hab, QMSG* msg, HWND filter, ULONG first, ULONG last);
/// Takes (PM_REMOVE) or looks at (PM_NOREMOVE) the next message without waiting; FALSE when
/// there is none. The filter arguments are ignored.
BOOL WinPeekMsg(HAB hab, QMSG* msg, HWND filter, ULONG first, ULONG last, ULONG how);
/// Hands a message to its window's procedure (WM_PAINT paints the window); answers its result.
MRESULT WinDispatchMsg(HAB hab, const QMSG* msg);
/// Calls hwnd's procedure with a message now and answers its result.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/// Queues a message for hwnd (0: for the queue itself, no window).
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/// Default handling: WM_PAINT validates, WM_CLOSE posts WM_QUIT, WM_MOUSEMOVE sets the arrow
/// pointer; answers 0 for most messages.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---------------------------------------------------------------------------------------------
// Menus and standard dialogs.

/// Shows menu with its top-left corner at (x, y) in parent's coordinates and answers at once;
/// the menu is then tracked through the program's loop and notifies owner.
BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, LONG item, ULONG flags);
/// Shows a modal message box (MB_* style) and answers the pressed button's MBID_* id.
ULONG WinMessageBox(HWND parent, HWND owner, const char* text, const char* caption, ULONG windowId,
                    ULONG style);
/// Runs the modal file dialog; answers 1 when it ran (result in dlg->lReturn and
/// dlg->szFullFile), 0 when it could not.
HWND WinFileDlg(HWND parent, HWND owner, FILEDLG* dlg);

#endif
