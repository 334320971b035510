#ifndef KOVA_X11_X11_INPUT_METHOD_H
#define KOVA_X11_X11_INPUT_METHOD_H

// Keyboard input through the X input method, so that dead keys and compose sequences type their
// characters: the built-in method of Xlib with the compose tables of the locale, or a method
// server named by XMODIFIERS. Without any, keys are looked up plainly (the keymap's own keysyms,
// no composing). The method hands out UTF-8; the window system gets code page 850, and a
// character the code page lacks is refused rather than mangled.
//
// Xlib needs a locale for its input methods. The program's LC_CTYPE is used when it names one
// Xlib supports; a program that never set a locale gets the environment's (LANG, LC_*), then
// C.UTF-8, then en_US.UTF-8. The locale is put back as it was once the method is open: the
// method keeps its own. No usable locale means no composing, nothing worse.
//
// Opening Xlib's own method reads and parses the locale's compose table, the largest part of a
// program's start on X11 and a few hundred kilobytes of heap, so the method opens with the
// first key event instead of with the display. The program's locale is taken when the display
// opens, so a method opened later uses the same one as an eager open would have.

#include "platform/display/x11/x11_text.h"

#include <bitset>
#include <cstdint>
#include <string>

struct _XDisplay;
union _XEvent;

namespace kova::pm::display::x11 {

// What a key event means once the input method had its say.
struct KeyInput {
    bool deliver = false; // false: the event means nothing to the window system
    unsigned keycode = 0; // the physical key (for a composed character, the key that ended it)
    KeyMeaning meaning;   // the virtual key and code page 850 text
    bool refused = false; // it typed something code page 850 lacks: no text, the caller beeps
};

class InputMethod {
public:
    InputMethod() = default;
    ~InputMethod() { Close(); }
    InputMethod(const InputMethod&) = delete;
    InputMethod& operator=(const InputMethod&) = delete;

    // Takes the display and notes the program's locale; the method opens with the first key.
    void Prepare(_XDisplay* dpy);
    // Opens the method unless that was tried already; false when no input method opens (keys
    // are then looked up plainly).
    bool EnsureOpen();
    void Close();
    bool IsOpen() const { return im_ != nullptr; }
    // Whether opening was tried (by a key event or EnsureOpen) since Prepare.
    bool Tried() const { return tried_; }

    // Every event goes here first. True when the method took it (a dead key, a key inside a
    // compose sequence, traffic of a method server): the caller skips it. A finished sequence
    // comes back later as a key press of its own, which Lookup turns into the character.
    bool Filter(_XEvent& event);

    // A key press or release not taken by Filter. `event` is not changed.
    KeyInput Lookup(const _XEvent& event);

    // The method server went away, its contexts with it (Xlib's destroy callback).
    void MethodEnded();

private:
    // The input context follows the window the keys go to; a sequence does not survive the
    // move to another window.
    void FocusOn(unsigned long window);
    bool Open();

    _XDisplay* dpy_ = nullptr;
    std::string programLocale_; // LC_CTYPE when the display opened; empty for the plain one
    bool tried_ = false;
    void* im_ = nullptr;
    void* ic_ = nullptr;
    unsigned long icWindow_ = 0;
    std::bitset<256> taken_; // keys whose press the method took: their release is dropped too
    unsigned lastTaken_ = 0; // the key whose press finished a sequence, for the result's press
};

} // namespace kova::pm::display::x11

#endif
