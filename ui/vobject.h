#ifndef KOVA_UI_VOBJECT_H
#define KOVA_UI_VOBJECT_H

// The visual object: the base of everything that appears on screen. It keeps a parent, a shape,
// a title, a font, a model, an identifier, a style, visibility and enabled state, and keeps its
// platform window in step with them through the change protocol: it is a client of its own
// shape, title and font (and of its model), so assigning a new rectangle to Shape() moves the
// window and assigning a new text to Title() retitles it. The window does not exist when the
// constructor returns: the constructor queues a creation event, and the controller makes the
// window when it processes it.

#include "base/map.h"
#include "base/object.h"
#include "base/string.h"
#include "platform/pm.h"
#include "ui/color.h"
#include "ui/cursor.h"
#include "ui/geometry.h"

class CL_Binding;
class UI_DrawingSurface;
class UI_Event;
class UI_Font;

/// The base of everything on screen, keeping its window in step with its state.
class UI_VisualObject : public CL_Object {
public:
    /// Joins the parent's children and queues the creation event; the window comes later.
    UI_VisualObject(UI_VisualObject* parent, const UI_Rectangle& shape, long id, long style);
    UI_VisualObject(const UI_VisualObject&) = delete;
    UI_VisualObject& operator=(const UI_VisualObject&) = delete;
    ~UI_VisualObject() override;

    const char* ClassName() const override { return "UI_VisualObject"; } // 1
    using CL_Object::operator=;

    /// The model shown (null for none).
    virtual CL_Object* Model(); // 20
    /// The title; assigning to it retitles the window.
    virtual CL_String& Title(); // 21
    /// The rectangle in the parent; assigning to it moves and sizes the window.
    virtual UI_Rectangle& Shape(); // 22
    /// Asked by Close(); false keeps the object open (true here).
    virtual bool CanClose(); // 23
    /// Enables the object and its window.
    virtual bool Enable(); // 24
    /// Disables the object and its window.
    virtual bool Disable(); // 25
    /// Hides the object and its window.
    virtual void Hide(); // 26
    /// Shows the object and its window.
    virtual void Show(); // 27
    /// Invalidates the whole window and has it painted now.
    virtual void Repaint(); // 28
    /// Scrolls the window's contents within r by dx, dy; the uncovered part is repainted.
    virtual void ScrollRectangle(const UI_Rectangle& r, long dx, long dy); // 29
    /// Whether the object is a tab stop (true at first).
    virtual bool TabStop(); // 30
    /// Makes the object a tab stop or not.
    virtual void SetTabStop(bool b); // 31
    /// Whether the object's frame is minimized (asks the parent here).
    virtual bool IsIconified(); // 32
    /// The drawing surface made by DrawingSurface(), or null.
    virtual UI_DrawingSurface* CurrentSurface(); // 33
    /// The object's own font, made as a copy of the parent's on first use.
    virtual UI_Font& Font(); // 34
    /// The surface for drawing into the window, made on first use.
    virtual UI_DrawingSurface& DrawingSurface(); // 35
    /// Deletes the drawing surface.
    virtual void ReleaseDrawingSurface(); // 36
    /// The window class of the object's window; derived classes override it.
    virtual CLASS WindowClass(); // 37
    /// Runs after the window has been created (nothing here).
    virtual void AfterCreate(); // 38
    /// Runs before the window is destroyed (nothing here).
    virtual void BeforeDestroy(); // 39
    /// Dispatches e to the handler for its type (ButtonDown, Paint, ...); true when handled.
    virtual bool HandleEvent(UI_Event& e); // 40
    /// Mouse button (1-3) pressed at p; true when handled (false here).
    virtual bool ButtonDown(const UI_Point& p, int button, bool shift, bool ctrl); // 41
    /// Mouse button released at p; true when handled (false here).
    virtual bool ButtonUp(const UI_Point& p, int button); // 42
    /// Mouse button double-clicked at p; true when handled (false here).
    virtual bool DoubleClick(const UI_Point& p, int button); // 43
    /// The mouse pointer entered the window; true when handled (false here).
    virtual bool MouseEnter(const UI_Point& p); // 44
    /// The mouse pointer left the window; true when handled (false here).
    virtual bool MouseLeave(const UI_Point& p); // 45
    /// The mouse pointer moved to p; true when handled (false here).
    virtual bool MouseMove(const UI_Point& p); // 46
    /// The object got the keyboard focus; true when handled (false here).
    virtual bool GetFocus(); // 47
    /// The object lost the keyboard focus; true when handled (false here).
    virtual bool LoseFocus(); // 48
    /// Character c typed; true when handled (false here).
    virtual bool KeyTyped(char c); // 49
    /// The window was moved or resized to r; true when handled (false here).
    virtual bool Reconfigure(const UI_Rectangle& r); // 50
    /// Paints the window; true when handled (false here).
    virtual bool Paint(); // 51
    /// The object's command (a click on a control, a menu choice); true when handled.
    virtual bool Activate(); // 52
    /// The frame was minimized; true when handled (false here).
    virtual bool Iconify(); // 53
    /// The frame was restored; true when handled (false here).
    virtual bool Deiconify(); // 54
    /// Makes the platform window from the shape, title, style and WindowClass().
    virtual bool CreateWindow(); // 55
    /// Destroys the platform window.
    virtual bool DestroyWindow(); // 56
    /// Destroys the view if CanClose() agrees, unless a handler inside it is still running.
    virtual void Close(); // 57
    /// Moves and sizes the window (and its border) to the shape.
    virtual bool ApplyShape(); // 58
    /// Sets the window text to the title.
    virtual bool ApplyTitle(); // 59
    /// Sets the window's font to the object's font.
    virtual bool ApplyFont(); // 60
    /// Runs when the model changes (nothing here; views show the new value).
    virtual bool ModelChanged(); // 61
    /// Finishes creation after CreateWindow(): state, border and font reach the window.
    virtual void CompleteCreation(); // 62
    /// Shows or hides a frame line around the window; false without a parent.
    virtual bool ShowBorder(bool on); // 63
    /// The window that holds children and drawing (the object's own window here).
    virtual HWND ViewHandle(); // 64
    /// Uses f, a font owned elsewhere, unless the object has a font of its own.
    virtual bool UseFont(UI_Font* f); // 65
    /// Gives the keyboard focus to this object.
    virtual void TakeFocus(); // 66

    /// Event clients: per event type a client set of bindings, run newest first after
    /// HandleEvent; one that returns false consumes the event.
    bool AddEventClient(unsigned char type, const CL_Binding& b);
    /// Removes an event client equal to b for that event type.
    bool RemoveEventClient(unsigned char type, const CL_Binding& b);
    /// Assigns v to the model without this object hearing about its own change.
    void SetModelValue(const CL_Object& v);
    /// Assigns the title without touching the window text.
    void SetTitleQuietly(const char* t);

    /// What the controller runs for an event delivered to this object: for a move or resize the
    /// shape follows e.rect without moving the window again, then HandleEvent and the event
    /// clients of e's type. True when handled (a handler said so or a client consumed it).
    bool ProcessEvent(UI_Event& e);
    /// What the controller runs when this object is offered an event a descendant did not
    /// handle: a collection's ChildEvent, then the event clients of e's type.
    bool ProcessChildEvent(UI_Event& e);

    /// The parent; null for the root.
    UI_VisualObject* Parent() const { return parent; }
    /// The identifier (16 bits).
    long Id() const { return id; }
    /// The window style bits.
    unsigned long Style() const { return style; }
    /// The platform window; 0 until it is created.
    HWND Handle() const { return handle; }
    /// The window of the frame line (ShowBorder); 0 for none.
    HWND BorderHandle() const { return borderHandle; }
    /// Creation has completed.
    bool IsCreated() const { return created; }
    /// Shown (as last set by Show or Hide).
    bool IsVisible() const { return visible; }
    /// Enabled (as last set by Enable or Disable).
    bool IsEnabled() const { return enabled; }
    /// The frame line is shown.
    bool IsBorderShown() const { return borderShown; }
    /// The font is the object's own (deleted with it).
    bool OwnsFont() const { return ownsFont; }
    /// The font in use (the parent's until Font() makes a private one); may be null.
    UI_Font* CurrentFont() const { return font; }
    /// The mouse pointer shown over the object.
    UI_Cursor& Cursor() { return cursor; }
    /// The first color.
    UI_Color& Color1() { return color1; }
    /// The second color.
    UI_Color& Color2() { return color2; }

protected:
    /// The height of the parent's view window, or of the desktop without a parent, as the
    /// window system reports it (yTop - yBottom + 1).
    long ParentHeight();
    /// The window height used for converting positions: of w, or of the desktop for 0.
    static long WindowHeight(HWND w);
    bool HasClientSetFor(unsigned char type) const;

    UI_VisualObject* parent;
    UI_Rectangle shape;
    CL_String title;
    CL_IntPtrMap* eventClients = nullptr;
    HWND handle = 0;
    HWND borderHandle = 0;
    unsigned long style;
    long id;
    UI_DrawingSurface* surface = nullptr;
    UI_Cursor cursor;
    UI_Font* font = nullptr;
    UI_Color color1;
    UI_Color color2;
    CL_Object* model = nullptr;
    bool tabStop = true;
    bool ownsFont = false;
    bool created = false;
    bool visible = true;
    bool enabled = true;
    bool borderShown = false;
};

/// A visual object for one platform control: it may own its model, and it subclasses its window
/// so that the library's mouse pointer is shown over it.
class UI_SimpleVObject : public UI_VisualObject {
public:
    /// The derived class makes and stores its own model, which is deleted with the object.
    UI_SimpleVObject(UI_VisualObject* parent, const UI_Rectangle& shape, long id, long style);
    /// A model owned by somebody else.
    UI_SimpleVObject(UI_VisualObject* parent, CL_Object* model, long id, const UI_Rectangle& shape,
                     long style);
    ~UI_SimpleVObject() override;

    const char* ClassName() const override { return "UI_SimpleVObject"; }

    CLASS WindowClass() override;
    bool CreateWindow() override;
    bool DestroyWindow() override;
    bool ApplyFont() override;
    bool ModelChanged() override;
    void CompleteCreation() override;
    bool UseFont(UI_Font* f) override;

    /// Not implemented: reports so and returns true.
    bool SetStyleParam(...);

    /// The model is deleted with the object.
    bool OwnsModel() const { return ownsModel; }
    /// The window procedure the control had before this object subclassed it; null if none.
    PFNWP OldWindowProc() const { return oldWindowProc; }

protected:
    bool ownsModel;
    PFNWP oldWindowProc = nullptr;

private:
    static MRESULT WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
};

#endif
