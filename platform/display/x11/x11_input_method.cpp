/*
 * Runs key events through Xlib's input method before they become KeyInput values. Prepare records
 * the display and the program's LC_CTYPE. The first key event reaching Filter calls EnsureOpen,
 * which tries candidate locales until one gives a method offering the no-preedit, no-status style,
 * then restores the locale. Filter moves the input context to the key's window and lets the method
 * swallow events, recording in taken_ and lastTaken_ which presses it took. Lookup uses that
 * record to drop the matching releases and to credit a finished sequence (keycode 0) to the key
 * that ended it.
 */
#include "platform/display/x11/x11_input_method.h"

#include "platform/core/trace.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstring>
#include <string>

namespace kova::pm::display::x11 {

namespace {

// A null name counts as plain, so a failed setlocale query is treated like "C".
bool IsPlainLocale(const char* name) {
    return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// Opens a method under the current locale: the one XMODIFIERS names, else Xlib's own.
XIM OpenUnderLocale(Display* dpy) {
    if (!XSupportsLocale())
        return nullptr;
    // A null answer means the modifiers could not be set, so opening with them is skipped.
    if (XSetLocaleModifiers("")) {
        if (XIM im = XOpenIM(dpy, nullptr, nullptr, nullptr))
            return im;
    }
    // A method server named in XMODIFIERS that is not running.
    if (XSetLocaleModifiers("@im=none"))
        return XOpenIM(dpy, nullptr, nullptr, nullptr);
    return nullptr;
}

// FocusOn creates every context with exactly this style, so a method lacking it is useless here; a
// non-null return from XGetIMValues means the query failed.
bool OffersPlainStyle(XIM im) {
    XIMStyles* styles = nullptr;
    if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) != nullptr || !styles)
        return false;
    bool found = false;
    for (unsigned short i = 0; i < styles->count_styles; ++i)
        found |= styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing);
    XFree(styles);
    return found;
}

// `self` is the InputMethod given as client_data in Open; only the handles are dropped, because
// Xlib has already destroyed the method and its contexts.
void OnMethodDestroyed(XIM, XPointer self, XPointer) {
    reinterpret_cast<InputMethod*>(self)->MethodEnded();
}

} // namespace

// Close comes first so a second Prepare drops the previous display's method. The locale name is
// copied because the string setlocale returns can be overwritten by later setlocale calls.
void InputMethod::Prepare(_XDisplay* dpy) {
    Close();
    dpy_ = dpy;
    tried_ = false;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    programLocale_ = IsPlainLocale(current) ? std::string() : std::string(current);
}

// Once tried_ is set, a failed open is not retried until the next Prepare, so later key events
// cost only this check.
bool InputMethod::EnsureOpen() {
    if (!tried_ && dpy_)
        Open();
    return IsOpen();
}

bool InputMethod::Open() {
    tried_ = true;
    Display* dpy = dpy_;
    // `saved` copies the name before the loop, whose setlocale calls may overwrite the buffer
    // `current` points to.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    // The program's choice first, when it made one.
    const char* candidates[] = {programLocale_.empty() ? nullptr : programLocale_.c_str(), "",
                                "C.UTF-8", "en_US.UTF-8"};
    XIM im = nullptr;
    std::string used;
    for (const char* locale : candidates) {
        if (!locale || !std::setlocale(LC_CTYPE, locale))
            continue;
        // The name is read back because "" expands to the environment's actual locale, which is
        // what must be checked and traced.
        const char* name = std::setlocale(LC_CTYPE, nullptr);
        if (IsPlainLocale(name))
            continue; // the plain locale composes nothing
        im = OpenUnderLocale(dpy);
        // A method without the plain style is closed and the next locale is tried.
        if (im && !OffersPlainStyle(im)) {
            XCloseIM(im);
            im = nullptr;
        }
        if (im) {
            used = name ? name : "";
            break;
        }
    }
    // The locale is restored whether or not a method opened; the method keeps the one it opened
    // under.
    std::setlocale(LC_CTYPE, saved.c_str());
    if (!im) {
        Trace("x11", "no input method: keys are looked up without composing");
        return false;
    }
    // Without this callback, im_ and ic_ would still point at a method server that has gone away.
    XIMCallback destroyed{};
    destroyed.client_data = reinterpret_cast<XPointer>(this);
    destroyed.callback = OnMethodDestroyed;
    XSetIMValues(im, XNDestroyCallback, &destroyed, nullptr);
    im_ = im;
    Trace("x11", "input method \"%s\" open under the locale %s", XLocaleOfIM(im), used.c_str());
    return true;
}

// tried_ stays set, so the method is not reopened until the next Prepare.
void InputMethod::MethodEnded() {
    im_ = nullptr;
    ic_ = nullptr;
    icWindow_ = 0;
    taken_.reset();
    Trace("x11", "the input method ended: keys are looked up without composing");
}

// The context is destroyed before the method it belongs to.
void InputMethod::Close() {
    if (ic_)
        XDestroyIC(static_cast<XIC>(ic_));
    if (im_)
        XCloseIM(static_cast<XIM>(im_));
    ic_ = nullptr;
    im_ = nullptr;
    icWindow_ = 0;
    taken_.reset();
    lastTaken_ = 0;
}

void InputMethod::FocusOn(unsigned long window) {
    if (!im_ || (ic_ && icWindow_ == window))
        return;
    if (ic_)
        XDestroyIC(static_cast<XIC>(ic_));
    ic_ = XCreateIC(static_cast<XIM>(im_), XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                    XNClientWindow, static_cast<Window>(window), XNFocusWindow,
                    static_cast<Window>(window), nullptr);
    // The window is recorded even when XCreateIC fails; ic_ stays null, so the next key for this
    // window tries again.
    icWindow_ = window;
    if (ic_)
        XSetICFocus(static_cast<XIC>(ic_));
    else
        Trace("x11", "no input context for window 0x%lx: its keys are not composed", window);
}

// Non-key events never open the method, but once it is open they are filtered too.
bool InputMethod::Filter(_XEvent& event) {
    const bool key = event.type == KeyPress || event.type == KeyRelease;
    if (key)
        EnsureOpen();
    if (!im_)
        return false;
    // The keycode is read before XFilterEvent, which may rewrite the event; masking keeps it
    // inside taken_'s 256 bits.
    const unsigned code = key ? event.xkey.keycode & 0xFF : 0;
    if (key)
        FocusOn(event.xkey.window);
    // The method may rewrite the event it takes (a finished sequence goes back with keycode 0).
    if (!XFilterEvent(&event, None))
        return false;
    if (event.type == KeyPress && code) {
        taken_.set(code);
        lastTaken_ = code;
    }
    return true;
}

// Example: dead acute, then e. Filter takes both presses, setting their bits with lastTaken_ = e's
// code. The method then returns a press with keycode 0, which is credited to e and clears e's bit.
// As a result e's release is delivered, while the dead key's release is dropped.
KeyInput InputMethod::Lookup(const _XEvent& event) {
    KeyInput in;
    const bool press = event.type == KeyPress;
    unsigned code = event.xkey.keycode & 0xFF;
    if (press && code == 0) {
        // What a sequence produced: it belongs to the key that ended the sequence, whose
        // release comes as usual.
        code = lastTaken_;
        taken_.reset(code);
        lastTaken_ = 0;
    } else if (!press && taken_.test(code)) {
        taken_.reset(code);
        return in; // the method took the press: the release means nothing either
    }
    in.keycode = code;
    XKeyEvent plain = event.xkey;
    plain.state &= ~static_cast<unsigned>(ControlMask); // Ctrl+C names 'c'
    KeySym sym = NoSymbol;
    std::string utf8;
    bool chars = false;
    // Only presses with a context go through the method; releases, and keys without a context, get
    // the keymap's own keysym from XLookupString.
    if (press && ic_) {
        char buf[64];
        Status status = 0;
        int n = Xutf8LookupString(static_cast<XIC>(ic_), &plain, buf, sizeof buf, &sym, &status);
        // When 64 bytes are too few, n is the length needed, and the lookup is repeated into a
        // buffer of that size.
        if (status == XBufferOverflow && n > 0) {
            utf8.resize(static_cast<size_t>(n));
            n = Xutf8LookupString(static_cast<XIC>(ic_), &plain, utf8.data(), n, &sym, &status);
            utf8.resize(n > 0 ? static_cast<size_t>(n) : 0);
        } else if (n > 0) {
            utf8.assign(buf, static_cast<size_t>(n));
        }
        chars = (status == XLookupChars || status == XLookupBoth) && !utf8.empty();
        if (status != XLookupKeySym && status != XLookupBoth)
            sym = NoSymbol;
    } else {
        char buf[32];
        XLookupString(&plain, buf, sizeof buf, &sym, nullptr);
    }
    // An event with neither keysym nor characters keeps deliver false.
    if (sym == NoSymbol && !chars)
        return in;
    in.deliver = true;
    in.meaning = TranslateKeysym(static_cast<uint32_t>(sym));
    if (in.meaning.vk)
        return in; // keys with a virtual key keep their own text (Tab, Enter, Backspace, ...)
    if (!chars) {
        // Looked up plainly: a keysym whose character the code page lacks is refused too.
        const char32_t c = KeysymToUnicode(static_cast<uint32_t>(sym));
        // Only a press whose keysym names a printable code point (0x20 or above) without a code
        // page 850 byte is refused; keysyms naming no character give c = 0 and are not refused.
        in.refused = press && c >= 0x20 && in.meaning.text.empty();
        return in;
    }
    std::string text;
    // A method that commits two characters at once gives text.size() == 2, which is also refused.
    if (!Utf8ToCp850Exact(utf8, text) || text.size() != 1) {
        // A character the code page lacks, or more than the one a key press carries.
        in.meaning.text.clear();
        in.refused = true;
        return in;
    }
    const auto b = static_cast<unsigned char>(text[0]);
    // Control bytes (below 0x20, and 0x7F) are delivered without text.
    in.meaning.text = b >= 0x20 && b != 0x7F ? text : std::string();
    return in;
}

} // namespace kova::pm::display::x11
