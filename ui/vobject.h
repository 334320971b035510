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
    UI_VisualObject(UI_VisualObject* parent, const UI_Rectangle& shape, long id, long style);
    UI_VisualObject(const UI_VisualObject&) = delete;
    UI_VisualObject& operator=(const UI_VisualObject&) = delete;
    ~UI_VisualObject() override;

    const char* ClassName() const override { return "UI_VisualObject"; } // 1
    using CL_Object::operator=;

    virtual CL_Object* Model();                                                    // 20
    virtual CL_String& Title();                                                    // 21
    virtual UI_Rectangle& Shape();                                                 // 22
    virtual bool CanClose();                                                       // 23
    virtual bool Enable();                                                         // 24
    virtual bool Disable();                                                        // 25
    virtual void Hide();                                                           // 26
    virtual void Show();                                                           // 27
    virtual void Repaint();                                                        // 28
    virtual void ScrollRectangle(const UI_Rectangle& r, long dx, long dy);         // 29
    virtual bool TabStop();                                                        // 30
    virtual void SetTabStop(bool b);                                               // 31
    virtual bool IsIconified();                                                    // 32
    virtual UI_DrawingSurface* CurrentSurface();                                   // 33
    virtual UI_Font& Font();                                                       // 34
    virtual UI_DrawingSurface& DrawingSurface();                                   // 35
    virtual void ReleaseDrawingSurface();                                          // 36
    virtual CLASS WindowClass();                                                   // 37
    virtual void AfterCreate();                                                    // 38
    virtual void BeforeDestroy();                                                  // 39
    virtual bool HandleEvent(UI_Event& e);                                         // 40
    virtual bool ButtonDown(const UI_Point& p, int button, bool shift, bool ctrl); // 41
    virtual bool ButtonUp(const UI_Point& p, int button);                          // 42
    virtual bool DoubleClick(const UI_Point& p, int button);                       // 43
    virtual bool MouseEnter(const UI_Point& p);                                    // 44
    virtual bool MouseLeave(const UI_Point& p);                                    // 45
    virtual bool MouseMove(const UI_Point& p);                                     // 46
    virtual bool GetFocus();                                                       // 47
    virtual bool LoseFocus();                                                      // 48
    virtual bool KeyTyped(char c);                                                 // 49
    virtual bool Reconfigure(const UI_Rectangle& r);                               // 50
    virtual bool Paint();                                                          // 51
    virtual bool Activate();                                                       // 52
    virtual bool Iconify();                                                        // 53
    virtual bool Deiconify();                                                      // 54
    virtual bool CreateWindow();                                                   // 55
    virtual bool DestroyWindow();                                                  // 56
    virtual void Close();                                                          // 57
    virtual bool ApplyShape();                                                     // 58
    virtual bool ApplyTitle();                                                     // 59
    virtual bool ApplyFont();                                                      // 60
    virtual bool ModelChanged();                                                   // 61
    virtual void CompleteCreation();                                               // 62
    virtual bool ShowBorder(bool on);                                              // 63
    virtual HWND ViewHandle();                                                     // 64
    virtual bool UseFont(UI_Font* f);                                              // 65
    virtual void TakeFocus();                                                      // 66

    /// Event clients: per event type a client set of bindings, run newest first after
    /// HandleEvent; one that returns false consumes the event.
    bool AddEventClient(unsigned char type, const CL_Binding& b);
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

    UI_VisualObject* Parent() const { return parent; }
    long Id() const { return id; }
    unsigned long Style() const { return style; }
    HWND Handle() const { return handle; }
    HWND BorderHandle() const { return borderHandle; }
    bool IsCreated() const { return created; }
    bool IsVisible() const { return visible; }
    bool IsEnabled() const { return enabled; }
    bool IsBorderShown() const { return borderShown; }
    bool OwnsFont() const { return ownsFont; }
    /// The font in use (the parent's until Font() makes a private one); may be null.
    UI_Font* CurrentFont() const { return font; }
    UI_Cursor& Cursor() { return cursor; }
    UI_Color& Color1() { return color1; }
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

    bool SetStyleParam(...);

    bool OwnsModel() const { return ownsModel; }
    PFNWP OldWindowProc() const { return oldWindowProc; }

protected:
    bool ownsModel;
    PFNWP oldWindowProc = nullptr;

private:
    static MRESULT WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
};

#endif
