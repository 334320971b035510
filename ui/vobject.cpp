/*
 * Window-backed visual objects keep their title, shape, font and model as observed values and push
 * each change to the platform window through a bound Apply method. The constructor links the
 * object into its parent collection and posts a creation event. The window appears later through
 * CreateWindow, after which CompleteCreation applies the enabled, visible and border state
 * recorded in the meantime and starts watching the font. Shapes are in top-left library
 * coordinates and are converted with the parent window's height. Events pass to HandleEvent's
 * virtual handlers and then to per-type client sets, and the destructor drops queued events that
 * still refer to the object.
 */
#include "ui/vobject.h"

#include <cstdio>

#include "base/binding.h"
#include "base/clntset.h"
#include "base/memory.h"
#include "ui/application.h"
#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/event.h"
#include "ui/font.h"
#include "ui/surface.h"

namespace {

// Zero-argument member bindings. Removal builds an equal binding again, so each helper must name
// exactly the method it registered.
typedef CL_Binding0<UI_VisualObject> VBinding;

VBinding TitleBinding(UI_VisualObject* v) {
    return VBinding(v, &UI_VisualObject::ApplyTitle);
}
VBinding ShapeBinding(UI_VisualObject* v) {
    return VBinding(v, &UI_VisualObject::ApplyShape);
}
VBinding FontBinding(UI_VisualObject* v) {
    return VBinding(v, &UI_VisualObject::ApplyFont);
}
VBinding ModelBinding(UI_VisualObject* v) {
    return VBinding(v, &UI_VisualObject::ModelChanged);
}

UI_Controller* Controller() {
    return UI_Controller::Instance();
}

void ReportPMError() {
    if (UI_Application* app = UI_Application::Instance())
        app->ReportPMError();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction.

UI_VisualObject::UI_VisualObject(UI_VisualObject* p, const UI_Rectangle& r, long i, long s)
    : parent(p), shape(r), style(static_cast<unsigned long>(s)), id(i & 0xFFFF) {
    // Once the controller has a root, creating a second parentless object is reported as fatal.
    UI_Controller* controller = Controller();
    if (parent == nullptr && controller != nullptr && controller->Root() != nullptr)
        ReportFatal("Fatal: Attempt to create two root windows.");
    // Title and shape are watched from the start. Before a window exists, ApplyTitle and
    // ApplyShape return without doing anything.
    title.AddClient(TitleBinding(this));
    shape.AddClient(ShapeBinding(this));
    // The parent's font is borrowed, not owned; its change binding is added in CompleteCreation.
    font = parent != nullptr ? parent->font : nullptr;
    if (parent != nullptr) {
        if (auto* c = dynamic_cast<UI_VObjCollection*>(parent))
            c->AddChild(this);
    }
    if (controller != nullptr) {
        // If allocation fails, the object gets no creation event and no error is reported.
        UI_Event* e = new (std::nothrow) UI_Event(UIE_Create, this, parent);
        if (e != nullptr)
            controller->PostEvent(e);
    }
}

UI_VisualObject::~UI_VisualObject() {
    // Events still queued for this object (its creation event, when it is deleted before the
    // queue is flushed) would reach freed memory: they go, the others keep their order.
    if (UI_Controller* c = Controller()) {
        c->Forget(this);
        // Exactly the count pending at the start is taken, so re-posted events are not examined
        // twice. For example, a queue A(this), B, C ends as B, C.
        const long pending = c->PendingEvents();
        for (long i = 0; i < pending; i++) {
            UI_Event* e = c->TakeEvent();
            if (e == nullptr)
                break;
            if (e->origin == this || e->target == this)
                delete e;
            else
                c->PostEvent(e);
        }
    }
    if (parent != nullptr) {
        if (auto* c = dynamic_cast<UI_VObjCollection*>(parent))
            c->RemoveChild(this);
    }
    // The surface must go before the font, because the display surface's destructor unregisters
    // from that borrowed font and needs it to still exist.
    delete surface;
    surface = nullptr;
    if (ownsFont)
        delete font;
    else if (font != nullptr)
        font->RemoveClient(FontBinding(this)); // a shared font outlives this object
    font = nullptr;
    if (model != nullptr)
        model->RemoveClient(ModelBinding(this));
    if (eventClients != nullptr) {
        // Each map value is a client set allocated in AddEventClient.
        CL_IntPtrMapIterator it(*eventClients);
        while (it.More())
            delete it.Next().value;
        delete eventClients;
        eventClients = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Plain defaults.

CL_Object* UI_VisualObject::Model() {
    return model;
}
CL_String& UI_VisualObject::Title() {
    return title;
}
UI_Rectangle& UI_VisualObject::Shape() {
    return shape;
}
bool UI_VisualObject::CanClose() {
    return true;
}

bool UI_VisualObject::Enable() {
    // The flag is recorded even without a window; CompleteCreation applies it once the window
    // exists. Hide and Show work the same way.
    enabled = true;
    if (handle != 0)
        WinEnableWindow(handle, TRUE);
    return true;
}

bool UI_VisualObject::Disable() {
    enabled = false;
    if (handle != 0)
        WinEnableWindow(handle, FALSE);
    return true;
}

void UI_VisualObject::Hide() {
    visible = false;
    if (handle != 0)
        WinShowWindow(handle, FALSE);
}

void UI_VisualObject::Show() {
    visible = true;
    if (handle != 0)
        WinShowWindow(handle, TRUE);
}

void UI_VisualObject::Repaint() {
    if (handle == 0)
        return;
    RECTL r{0, 0, 0, 0};
    WinQueryWindowRect(handle, &r);
    // TRUE includes child windows; WinUpdateWindow then paints at once instead of waiting for the
    // queue.
    WinInvalidateRect(handle, &r, TRUE);
    WinUpdateWindow(handle);
}

void UI_VisualObject::ScrollRectangle(const UI_Rectangle& r, long dx, long dy) {
    if (handle == 0)
        return;
    const long h = Shape().Height();
    RECTL area;
    area.xLeft = static_cast<LONG>(r.Left());
    // This uses ColorRectangle's two-row-higher placement: with height 100, top 10 and height 5,
    // the rows are 87 .. 91.
    area.yBottom = static_cast<LONG>(h - r.Top() - r.Height() + 2);
    area.xRight = static_cast<LONG>(r.Left() + r.Width() - 1);
    area.yTop = static_cast<LONG>(h - r.Top() + 1);
    // dx and dy reach the platform unconverted and cut to SHORT, so they follow the platform's
    // upward y axis.
    WinScrollWindow(handle, static_cast<SHORT>(dx), static_cast<SHORT>(dy), &area, nullptr, 0,
                    nullptr, SW_INVALIDATERGN);
}

bool UI_VisualObject::TabStop() {
    return tabStop;
}
void UI_VisualObject::SetTabStop(bool b) {
    tabStop = b;
}
bool UI_VisualObject::IsIconified() {
    // An object without a parent reports false unless a subclass overrides this.
    return parent != nullptr ? parent->IsIconified() : false;
}
UI_DrawingSurface* UI_VisualObject::CurrentSurface() {
    return surface;
}

UI_DrawingSurface& UI_VisualObject::DrawingSurface() {
    // The surface is created on first use and kept until ReleaseDrawingSurface or destruction.
    // Each call passes the current font along, which the surface ignores when it is null or
    // unchanged.
    if (surface == nullptr)
        surface = new UI_DisplaySurface(this);
    if (auto* d = dynamic_cast<UI_DisplaySurface*>(surface))
        d->Font(font);
    return *surface;
}

void UI_VisualObject::ReleaseDrawingSurface() {
    delete surface;
    surface = nullptr;
}

CLASS UI_VisualObject::WindowClass() {
    // Classes that need a window override this; the base version warns and falls back to
    // UI_WindowClassName.
    ReportWarning("UI_VisualObject::WindowClass: derived class %s did not override!", ClassName());
    return UI_WindowClassName;
}

void UI_VisualObject::AfterCreate() {}
void UI_VisualObject::BeforeDestroy() {}

bool UI_VisualObject::ButtonDown(const UI_Point&, int, bool, bool) {
    return false;
}
bool UI_VisualObject::ButtonUp(const UI_Point&, int) {
    return false;
}
bool UI_VisualObject::DoubleClick(const UI_Point&, int) {
    return false;
}
bool UI_VisualObject::MouseEnter(const UI_Point&) {
    return false;
}
bool UI_VisualObject::MouseLeave(const UI_Point&) {
    return false;
}
bool UI_VisualObject::MouseMove(const UI_Point&) {
    return false;
}
bool UI_VisualObject::GetFocus() {
    return false;
}
bool UI_VisualObject::LoseFocus() {
    return false;
}
bool UI_VisualObject::KeyTyped(char) {
    return false;
}
bool UI_VisualObject::Reconfigure(const UI_Rectangle&) {
    return false;
}
bool UI_VisualObject::Paint() {
    return false;
}
bool UI_VisualObject::Activate() {
    return false;
}
bool UI_VisualObject::Iconify() {
    return false;
}
bool UI_VisualObject::Deiconify() {
    return false;
}

bool UI_VisualObject::DestroyWindow() {
    // Returns true whatever the platform does.
    WinDestroyWindow(handle);
    return true;
}

bool UI_VisualObject::ModelChanged() {
    return true;
}
HWND UI_VisualObject::ViewHandle() {
    return handle;
}

void UI_VisualObject::TakeFocus() {
    if (UI_Controller* c = Controller())
        c->GiveFocus(*this);
}

// ---------------------------------------------------------------------------------------------
// Events.

bool UI_VisualObject::HandleEvent(UI_Event& e) {
    const UI_Point& p = e.rect.Origin();
    switch (e.type) {
    case UIE_MouseMove:
        return MouseMove(p);
    case UIE_Button1Down:
    case UIE_Button2Down:
    case UIE_Button3Down:
        // The button number assumes the three constants are consecutive: UIE_Button2Down gives 2.
        return ButtonDown(p, e.type - UIE_Button1Down + 1, e.shiftDown, e.ctrlDown);
    case UIE_Button1Up:
    case UIE_Button2Up:
    case UIE_Button3Up:
        return ButtonUp(p, e.type - UIE_Button1Up + 1);
    case UIE_Button1DblClk:
    case UIE_Button2DblClk:
    case UIE_Button3DblClk:
        return DoubleClick(p, e.type - UIE_Button1DblClk + 1);
    case UIE_KeyTyped:
        return KeyTyped(e.key);
    case UIE_GetFocus:
        return GetFocus();
    case UIE_LoseFocus:
        return LoseFocus();
    case UIE_Paint:
        // Paint runs only after CompleteCreation has set created.
        return created ? Paint() : false;
    case UIE_Reconfigure:
        return Reconfigure(e.rect);
    case UIE_MouseEnter:
        return MouseEnter(p);
    case UIE_MouseLeave:
        return MouseLeave(p);
    case UIE_Iconify:
        return Iconify();
    case UIE_Deiconify:
        return Deiconify();
    case UIE_CloseRequest:
        // Close may destroy this object; the event is still reported as unhandled.
        Close();
        return false;
    case UIE_Command:
        return Activate();
    default:
        return false;
    }
}

bool UI_VisualObject::HasClientSetFor(unsigned char type) const {
    return eventClients != nullptr && eventClients->IncludesKey(type);
}

bool UI_VisualObject::AddEventClient(unsigned char type, const CL_Binding& b) {
    // The map and each per-type set are created on demand. Any allocation or insertion failure
    // returns false, and a set that could not be inserted is deleted rather than leaked.
    if (eventClients == nullptr) {
        eventClients = new (std::nothrow) CL_IntPtrMap;
        if (eventClients == nullptr)
            return false;
    }
    CL_ClientSet* set = static_cast<CL_ClientSet*>((*eventClients)[type]);
    if (set == nullptr) {
        set = new (std::nothrow) CL_ClientSet;
        if (set == nullptr)
            return false;
        if (!eventClients->Add(type, set)) {
            delete set;
            return false;
        }
    }
    return set->Add(b);
}

bool UI_VisualObject::RemoveEventClient(unsigned char type, const CL_Binding& b) {
    // Without a set for the type, there is nothing to remove, so the result is false.
    if (!HasClientSetFor(type))
        return false;
    auto* set = static_cast<CL_ClientSet*>((*eventClients)[type]);
    return set != nullptr && set->Remove(b);
}

namespace {

// The event clients of e's type: true while every one approves. A client may
// destroy the object, so the set is looked up before the walk and the walk
// itself survives that.
bool ClientsApprove(CL_IntPtrMap* clients, UI_Event& e) {
    if (clients == nullptr || !clients->IncludesKey(e.type))
        return true;
    auto* set = static_cast<CL_ClientSet*>((*clients)[e.type]);
    return set == nullptr || set->AllApprove(e);
}

} // namespace

bool UI_VisualObject::ProcessEvent(UI_Event& e) {
    if (e.type == UIE_Reconfigure) {
        // The shape binding is detached while the window's own new shape is stored. Otherwise
        // ApplyShape would run and move the window to where it already is.
        const VBinding b = ShapeBinding(this);
        const bool had = shape.HasClient(b);
        if (had)
            shape.RemoveClient(b);
        shape = e.rect;
        if (had)
            shape.AddClient(b);
    }
    // The handler and the clients both always run. The result is true when the event was handled
    // or any client disapproved, so an unhandled event with a veto still gives true.
    const bool handled = HandleEvent(e);
    const bool approved = ClientsApprove(eventClients, e);
    return handled || !approved;
}

bool UI_VisualObject::ProcessChildEvent(UI_Event& e) {
    bool handled = false;
    // Only collections handle child events; other objects consult just their clients.
    if (auto* c = dynamic_cast<UI_VObjCollection*>(this))
        handled = c->ChildEvent(e);
    const bool approved = ClientsApprove(eventClients, e);
    return handled || !approved;
}

// ---------------------------------------------------------------------------------------------
// Model and title.

void UI_VisualObject::SetModelValue(const CL_Object& v) {
    if (model == nullptr)
        return;
    // ModelChanged is detached during this object's own assignment, so its own write does not
    // notify it.
    const VBinding b = ModelBinding(this);
    const bool had = model->HasClient(b);
    if (had)
        model->RemoveClient(b);
    *model = v;
    if (had)
        model->AddClient(b);
}

void UI_VisualObject::SetTitleQuietly(const char* t) {
    const VBinding b = TitleBinding(this);
    const bool had = title.HasClient(b);
    if (had)
        title.RemoveClient(b);
    // Null is stored as an empty title. With the binding detached, the window text is not updated.
    title = t != nullptr ? t : "";
    if (had)
        title.AddClient(b);
}

// ---------------------------------------------------------------------------------------------
// The window.

long UI_VisualObject::WindowHeight(HWND w) {
    RECTL r{0, 0, 0, 0};
    WinQueryWindowRect(w != 0 ? w : HWND_DESKTOP, &r);
    // Example: a rectangle with yBottom 0 and yTop 200 gives 201. A zero handle is queried as the
    // desktop.
    return r.yTop - r.yBottom + 1;
}

long UI_VisualObject::ParentHeight() {
    return WindowHeight(parent != nullptr ? parent->ViewHandle() : HWND_DESKTOP);
}

bool UI_VisualObject::CreateWindow() {
    long h = ParentHeight();
    long x = shape.Left();
    // Example: with parent height 300, top 20 and height 50, the window's platform y is 230.
    long y = h - shape.Top() - shape.Height();
    const char* text = title.Length() > 0 ? title.Text() : nullptr;
    const CLASS cls = WindowClass();
    unsigned long st = style;
    // A hidden object's window is created without WS_VISIBLE.
    if (!visible)
        st &= ~static_cast<unsigned long>(WS_VISIBLE);
    HWND parentWindow = parent != nullptr ? parent->ViewHandle() : HWND_DESKTOP;

    // Automatic radio buttons and check boxes of a button group live in the
    // group's own parent window, as siblings of the group box, so that the window
    // system groups them.
    const ULONG kind = st & 0xF;
    // The low four bits of the style hold the button kind.
    if (cls == WC_BUTTON && (kind == BS_AUTORADIOBUTTON || kind == BS_AUTOCHECKBOX) &&
        parent != nullptr && parent->WindowClass() == WC_STATIC) {
        UI_VisualObject* grand = parent->Parent();
        parentWindow = grand != nullptr ? grand->Handle() : HWND_DESKTOP;
        const long hg = WindowHeight(parentWindow);
        const UI_Rectangle& group = parent->Shape();
        x += group.Left();
        // The group's offset is added. With grandparent height hg 400, group top 50 and height
        // 100, y grows by 251.
        y += hg - (group.Top() + group.Height() - 1);
    }

    // The parent window also serves as owner. The window starts at the bottom of the z-order, with
    // the 16-bit id.
    handle = WinCreateWindow(parentWindow, cls, text, static_cast<ULONG>(st), static_cast<LONG>(x),
                             static_cast<LONG>(y), static_cast<LONG>(shape.Width()),
                             static_cast<LONG>(shape.Height()), parentWindow, HWND_BOTTOM,
                             static_cast<ULONG>(id), nullptr, nullptr);
    if (handle != 0)
        return true;
    ReportPMError();
    char className[32];
    const char* shown = cls;
    // Predefined or null classes are printed as their number rather than read as text.
    if (PredefinedClassNumber(cls) != 0 || cls == nullptr) {
        std::snprintf(className, sizeof className, "%lu",
                      static_cast<unsigned long>(PredefinedClassNumber(cls)));
        shown = className;
    }
    ReportWarning("KOVA: VisualObject CreateWindow failed:\nClass %s ID %d", shown,
                  static_cast<int>(id));
    return false;
}

void UI_VisualObject::CompleteCreation() {
    // Set first, so that Paint may run for events from now on.
    created = true;
    if (UI_Controller* c = Controller()) {
        UI_Event* e = new (std::nothrow) UI_Event(UIE_WindowCreated, this, parent);
        if (e != nullptr)
            c->PostEvent(e);
    }
    if (!enabled)
        WinEnableWindow(handle, FALSE);
    if (!visible)
        WinShowWindow(handle, FALSE);
    // Re-applies the border state recorded before the window existed.
    ShowBorder(borderShown);
    // The font binding is registered here rather than in the constructor.
    if (font != nullptr)
        font->AddClient(FontBinding(this));
}

bool UI_VisualObject::ApplyShape() {
    if (handle == 0)
        return true;
    const long h = ParentHeight();
    const long x = shape.Left();
    const long y = h - (shape.Top() + shape.Height());
    const long w = shape.Width();
    const long ht = shape.Height();
    // The same row conversion as CreateWindow, taken from the parent's height.
    WinSetWindowPos(handle, HWND_TOP, x, y, w, ht, SWP_MOVE | SWP_SIZE);
    if (borderHandle != 0) {
        // The border window sits one pixel outside each side of the object.
        WinSetWindowPos(borderHandle, HWND_TOP, x - 1, y - 1, w + 2, ht + 2, SWP_MOVE | SWP_SIZE);
        if (borderShown)
            WinShowWindow(borderHandle, TRUE);
    }
    return true;
}

bool UI_VisualObject::ApplyTitle() {
    if (handle != 0)
        WinSetWindowText(handle, title.Text());
    return true;
}

bool UI_VisualObject::ShowBorder(bool on) {
    borderShown = on;
    if (!on) {
        if (borderHandle != 0)
            WinShowWindow(borderHandle, FALSE);
        return true;
    }
    // The border lives in the parent's window, so without a parent no border is drawn and the
    // result is false.
    if (parent == nullptr)
        return false;
    // The border is created once; hiding it later does not destroy it.
    if (borderHandle == 0) {
        const HWND view = parent->ViewHandle();
        const long h = WindowHeight(view);
        borderHandle = WinCreateWindow(view, WC_STATIC, nullptr, WS_VISIBLE | SS_FGNDFRAME,
                                       static_cast<LONG>(shape.Left() - 1),
                                       static_cast<LONG>(h - shape.Top() - shape.Height() - 1),
                                       static_cast<LONG>(shape.Width() + 2),
                                       static_cast<LONG>(shape.Height() + 2), view, HWND_BOTTOM, 0,
                                       nullptr, nullptr);
    }
    if (borderHandle != 0)
        WinShowWindow(borderHandle, TRUE);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Fonts.

bool UI_VisualObject::ApplyFont() {
    if (font == nullptr)
        return true;
    CL_String text;
    // Example: 10 points, face "Face", bold and italic gives "10.Face.Bold.Italic".
    text.AssignWithFormat("%d.", static_cast<int>(font->PointSize()));
    text += font->TypeFace();
    if (font->IsBold())
        text += ".Bold";
    if (font->IsUnderlined())
        text += ".Underscore";
    if (font->IsStrikeOut())
        text += ".Strikeout";
    if (font->IsItalic())
        text += ".Italic";
    // Length + 1 includes the terminating null. With no font, nothing is sent and the result is
    // true.
    return WinSetPresParam(handle, PP_FONTNAMESIZE, static_cast<ULONG>(text.Length() + 1),
                           text.Text()) != FALSE;
}

UI_Font& UI_VisualObject::Font() {
    if (ownsFont && font != nullptr)
        return *font;
    // A borrowed font is given up in favour of this object's own copy.
    if (font != nullptr)
        font->RemoveClient(FontBinding(this));
    UI_Font* own =
        parent != nullptr && parent->font != nullptr ? new UI_Font(*parent->font) : new UI_Font();
    font = own;
    // This runs before ownsFont is set, because UseFont returns at once for an owned font.
    UseFont(font);
    ownsFont = true;
    // The drawing surface is switched to the new own font.
    if (auto* d = dynamic_cast<UI_DisplaySurface*>(surface))
        d->Font(font);
    font->AddClient(FontBinding(this));
    return *font;
}

bool UI_VisualObject::UseFont(UI_Font* f) {
    // An owned font is never replaced through UseFont.
    if (ownsFont)
        return true;
    if (f != font) {
        if (font != nullptr)
            font->RemoveClient(FontBinding(this));
        font = f;
        if (font != nullptr)
            font->AddClient(FontBinding(this));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Closing.

void UI_VisualObject::Close() {
    UI_Controller* c = Controller();
    if (c != nullptr) {
        // A handler of this window (or of one inside it) further down is still
        // running, for example one that runs a modal dialog: closing now would pull
        // the window from under it.
        const CL_ObjectSequence& stack = c->DispatchStack();
        // The top stack entry is not examined; the entries below it are handlers still running.
        for (long i = 0; i + 1 < stack.Length(); i++) {
            auto* v = static_cast<UI_VisualObject*>(stack.Storage()->At<CL_Object*>(i));
            if (v == nullptr)
                continue;
            if (v == this ||
                (handle != 0 && v->Handle() != 0 && c->WindowWithin(v->Handle(), handle)))
                return;
        }
    }
    // CanClose can veto; the application does the destroying.
    if (CanClose()) {
        if (UI_Application* app = UI_Application::Instance())
            app->DestroyView(this);
    }
}

// ---------------------------------------------------------------------------------------------
// UI_SimpleVObject.

UI_SimpleVObject::UI_SimpleVObject(UI_VisualObject* p, const UI_Rectangle& r, long i, long s)
    : UI_VisualObject(p, r, i, s), ownsModel(true) {}

UI_SimpleVObject::UI_SimpleVObject(UI_VisualObject* p, CL_Object* m, long i, const UI_Rectangle& r,
                                   long s)
    : UI_VisualObject(p, r, i, s), ownsModel(false) {
    // This constructor borrows m (ownsModel false), so the destructor leaves it alone; a null
    // parent is only warned about.
    if (p == nullptr)
        ReportWarning("SimpleVObject constructor: class '%s' id %d: NULL parent!", ClassName(),
                      static_cast<int>(i));
    model = m;
}

UI_SimpleVObject::~UI_SimpleVObject() {
    // Only a model this object owns is deleted.
    if (ownsModel) {
        delete model;
        model = nullptr;
    }
}

CLASS UI_SimpleVObject::WindowClass() {
    return UI_WindowClassName;
}
bool UI_SimpleVObject::CreateWindow() {
    return UI_VisualObject::CreateWindow();
}
bool UI_SimpleVObject::DestroyWindow() {
    return UI_VisualObject::DestroyWindow();
}
bool UI_SimpleVObject::ApplyFont() {
    return UI_VisualObject::ApplyFont();
}
bool UI_SimpleVObject::ModelChanged() {
    // Repaints whenever the model reports a change.
    return Paint();
}

void UI_SimpleVObject::CompleteCreation() {
    UI_VisualObject::CompleteCreation();
    const CLASS cls = WindowClass();
    // Combo boxes are not subclassed; the old procedure is kept only when subclassing returned
    // one.
    if (cls != nullptr && cls != WC_COMBOBOX && handle != 0) {
        PFNWP old = WinSubclassWindow(handle, &UI_SimpleVObject::WindowProc);
        if (old != nullptr)
            oldWindowProc = old;
    }
    if (model != nullptr)
        model->AddClient(CL_Binding0<UI_VisualObject>(this, &UI_VisualObject::ModelChanged));
    // Pushes the inherited font to the new window.
    if (font != nullptr)
        ApplyFont();
}

bool UI_SimpleVObject::UseFont(UI_Font* f) {
    const bool ok = UI_VisualObject::UseFont(f);
    // After a successful change, the font is applied to the window at once.
    if (ok && font != nullptr)
        return ApplyFont();
    return ok;
}

bool UI_SimpleVObject::SetStyleParam(...) {
    ReportNotImplemented("SetStyleParam");
    // Always reports success.
    return true;
}

MRESULT UI_SimpleVObject::WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    UI_Controller* c = Controller();
    // A static procedure shared by every subclassed window; it finds its object through the
    // controller's handle lookup.
    auto* v = c != nullptr ? dynamic_cast<UI_SimpleVObject*>(c->ViewForHandle(hwnd)) : nullptr;
    // An unknown window, or one with no saved procedure, gets the default processing.
    if (v == nullptr || v->oldWindowProc == nullptr)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const PFNWP old = v->oldWindowProc;
    const MRESULT result = old(hwnd, msg, mp1, mp2);
    if (msg == WM_MOUSEMOVE) {
        // The old procedure may have led to the object's destruction: look it up
        // again.
        c = Controller();
        UI_VisualObject* still = c != nullptr ? c->ViewForHandle(hwnd) : nullptr;
        if (still != nullptr)
            c->ShowPointer(still->Cursor());
    }
    return result;
}
