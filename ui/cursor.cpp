/*
 * Maps shape codes to platform pointers and wraps one in a cursor object. PointerFor is the single
 * lookup path: it answers from a program-wide cache filled on first use. The constructors and
 * SetShape both go through PointerFor, so a cursor's handle always follows its shape. Equality
 * ignores the handle and compares shapes, or names when both shapes are UI_CursorNone.
 */
#include "ui/cursor.h"

#include <cstring>

#include "base/map.h"

namespace {

// Shape code to platform pointer, for the whole program.
CL_IntIntMap& PointerCache() {
    static CL_IntIntMap cache;
    return cache;
}

// Every code other than busy and text falls to the arrow, UI_CursorNone and UI_CursorArrow
// included.
LONG SystemPointerOf(signed char shape) {
    switch (shape) {
    case UI_CursorBusy:
        return SPTR_WAIT;
    case UI_CursorText:
        return SPTR_TEXT;
    default:
        return SPTR_ARROW;
    }
}

} // namespace

HPOINTER UI_Cursor::PointerFor(signed char s) {
    CL_IntIntMap& cache = PointerCache();
    if (cache.IncludesKey(s))
        return static_cast<HPOINTER>(cache[s]);
    const HPOINTER h = WinQuerySysPointer(HWND_DESKTOP, SystemPointerOf(s), FALSE);
    // A zero handle is not cached, so a shape whose lookup failed is asked of the platform again
    // on the next call.
    if (h != 0)
        cache.Add(s, static_cast<long>(h));
    return h;
}

UI_Cursor::UI_Cursor(signed char s) : shape(s), handle(PointerFor(s)) {}

UI_Cursor::UI_Cursor(signed char s, const char* n) : shape(s), name(n), handle(PointerFor(s)) {}

UI_Cursor::UI_Cursor(const UI_Cursor& c)
    : CL_Object(c), shape(c.shape), name(c.name), handle(c.handle) {}

UI_Cursor::~UI_Cursor() = default;

bool UI_Cursor::operator==(const CL_Object& o) const {
    const auto* c = dynamic_cast<const UI_Cursor*>(&o);
    // An object of another class is never equal.
    return c != nullptr && *this == *c;
}

bool UI_Cursor::operator==(const UI_Cursor& c) const {
    // Two shape-0 cursors named "a" and "b" differ, while two busy cursors with different names
    // are equal.
    if (shape == UI_CursorNone && c.shape == UI_CursorNone)
        return name == c.name;
    return shape == c.shape;
}

UI_Cursor& UI_Cursor::operator=(const CL_Object&) {
    ReportNotImplemented("op = (CL_Object&)");
    return *this;
}

UI_Cursor& UI_Cursor::operator=(const UI_Cursor& c) {
    if (&c != this) {
        shape = c.shape;
        name = c.name;
        handle = c.handle;
    }
    return *this;
}

UI_Cursor& UI_Cursor::operator=(const char* n) {
    ReportWarning("Cursor::op= ('%s'): not yet implemented", n != nullptr ? n : "");
    return *this;
}

void UI_Cursor::SetShape(signed char s) {
    shape = s;
    handle = PointerFor(s);
}
