#ifndef KOVA_UI_CURSOR_H
#define KOVA_UI_CURSOR_H

// The mouse pointer shape of a window or of the whole program. The platform pointer of each
// shape code is looked up once and kept in a program-wide cache.

#include "base/object.h"
#include "base/string.h"
#include "platform/pm.h"

/// Shape codes the library uses; any other code shows the arrow.
constexpr signed char UI_CursorNone = 0;
/// The arrow.
constexpr signed char UI_CursorArrow = 1;
/// The wait pointer.
constexpr signed char UI_CursorBusy = 2;
/// The text pointer.
constexpr signed char UI_CursorText = 4;

/// The mouse pointer shape of a window or of the whole program.
class UI_Cursor : public CL_Object {
public:
    /// A cursor of the given shape, with its platform pointer looked up.
    explicit UI_Cursor(signed char shape = UI_CursorNone);
    /// A cursor of the given shape with a name (names only count for shape 0).
    UI_Cursor(signed char shape, const char* name);
    /// A copy of c's shape, name and handle.
    UI_Cursor(const UI_Cursor& c);
    ~UI_Cursor() override;

    /// Two shape-0 cursors are equal when their names are; others when their shapes are.
    bool operator==(const CL_Object& o) const override; // 5
    /// The same comparison between cursors.
    bool operator==(const UI_Cursor& c) const;
    /// Not provided: "op = (CL_Object&)" through ReportNotImplemented.
    UI_Cursor& operator=(const CL_Object& o) override; // 13
    /// Copies shape, name and handle.
    UI_Cursor& operator=(const UI_Cursor& c);
    /// Not provided: the warning "Cursor::op= ('%s'): not yet implemented".
    UI_Cursor& operator=(const char* name);

    /// Looks up the pointer of a new shape.
    void SetShape(signed char shape);
    /// The shape code.
    signed char Shape() const { return shape; }
    /// The name (empty: none).
    const CL_String& Name() const { return name; }
    /// The platform pointer; 0 when the platform gave none.
    HPOINTER Handle() const { return handle; }

    /// The pointer for a shape code: from the cache, or looked up (and cached when not 0).
    static HPOINTER PointerFor(signed char shape);

private:
    signed char shape;
    CL_String name;
    HPOINTER handle = 0;
};

#endif
