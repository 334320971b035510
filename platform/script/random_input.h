#ifndef KOVA_SCRIPT_RANDOM_INPUT_H
#define KOVA_SCRIPT_RANDOM_INPUT_H

// The script step that throws random input at a program, seeded and reproducible:
//
//   random COUNT [seed N] [warm-up N] [avoid "TEXT"]... [keep "TITLE"]...
//                [heap-growth SIZE] [rss-growth SIZE]
//
// COUNT actions, each one of: a click (buttons 1-3, sometimes a double click) or a drag at a
// random point of a showing top-level window's client area (the topmost window most often), a
// wheel turn there, a key (Tab, Shift+Tab, Enter, Esc, arrows, Home, End, Backspace, Delete,
// space, letters, digits, Alt+letter, F10), a menu choice (an item of the active window's menu
// bar, then items of the menus that opened, clicked as a person would), closing a top-level
// window as its close box would. A showing message box is answered most of the time (one of
// its buttons, Enter or Esc).
//
// `avoid "TEXT"`: menu items and windows with this text are never chosen or clicked (e.g. a
// "Quit" item). `keep "TITLE"`: the top-level window with this title is never closed. The frame
// controls (title bar, system menu, border) are never clicked, and keys that close a frame or
// open its system menu are never sent; while a menu is open no key that could choose an item
// is sent. The program ending during the random input is a failure (exit status 1).
//
// Memory: the heap in use (bytes handed out by the allocator and not freed) is sampled after
// the warm-up (default: a tenth of COUNT, at most 10000 actions) and after the last action;
// `heap-growth SIZE` fails the step when it grew by more (SIZE: bytes, or with k, m). The
// resident size is sampled too; `rss-growth SIZE` bounds it, except under the address
// sanitizer, whose quarantine keeps freed memory resident by design. The figures are written
// to the standard error stream at the end.
//
// KOVA_TRACE=script traces every action with its number, so a failure can be replayed with the
// same seed and COUNT up to it.

namespace kova::pm::script {

void RegisterRandomInputCommand();

} // namespace kova::pm::script

#endif
