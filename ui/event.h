#ifndef KOVA_UI_EVENT_H
#define KOVA_UI_EVENT_H

// The event record every visual object receives, and its type codes. Events are made from
// window-system messages by the controller (UI_Controller::Translate) or by the library itself
// (creation, destruction, window created, mouse enter and leave, button-group commands).

#include "base/object.h"
#include "platform/pm.h"
#include "ui/geometry.h"

class UI_VisualObject;

/// The type codes; the numbers are part of the design (13, 14, 21, 22, 26 and 32 are unused).
enum UI_EventType : unsigned char {
    UIE_None = 0,
    UIE_MouseMove = 1,
    UIE_Button1Down = 2,
    UIE_Button2Down = 3,
    UIE_Button3Down = 4,
    UIE_Button1Up = 5,
    UIE_Button2Up = 6,
    UIE_Button3Up = 7,
    UIE_Button1DblClk = 8,
    UIE_Button2DblClk = 9,
    UIE_Button3DblClk = 10,
    UIE_ScrollTrack = 11,
    UIE_ScrollEnd = 12,
    UIE_ScrollLineForward = 15,
    UIE_ScrollLineBack = 16,
    UIE_ScrollPageForward = 17,
    UIE_ScrollPageBack = 18,
    UIE_ScrollToPosition = 19,
    UIE_KeyTyped = 20,
    UIE_GetFocus = 23,
    UIE_LoseFocus = 24,
    UIE_Paint = 25,
    UIE_Reconfigure = 27,
    UIE_MouseEnter = 28,
    UIE_MouseLeave = 29,
    UIE_Iconify = 30,
    UIE_Deiconify = 31,
    UIE_WindowCreated = 33,
    UIE_CloseRequest = 34,
    UIE_Create = 35,
    UIE_Destroy = 36,
    UIE_Command = 37,
    UIE_Other = 38
};

/// ClassName "CL_Object" and ClassId 1 are those of the root class. The fields are public: the
/// controller fills them and every handler reads them.
class UI_Event : public CL_Object {
public:
    /// A null target means the origin. The event owns rawMessage (made with new).
    explicit UI_Event(unsigned char type = UIE_None, UI_VisualObject* origin = nullptr,
                      UI_VisualObject* target = nullptr, QMSG* rawMessage = nullptr);
    /// Takes type, origin, target, rect and key, and a copy of the platform message; the
    /// modifier flags and the scroll position keep their initial values.
    UI_Event(const UI_Event& e);
    ~UI_Event() override;

    /// As the copy, but without a class check beyond "is an event": anything else is ignored.
    UI_Event& operator=(const CL_Object& o) override; // 13
    /// Takes type, origin, target, rect and key, and a copy of the platform message.
    UI_Event& operator=(const UI_Event& e);

    /// The event type (a UIE_ value).
    unsigned char Type() const { return type; }
    /// The object the event happened to.
    UI_VisualObject* Origin() const { return origin; }
    /// The object the event is delivered to.
    UI_VisualObject* Target() const { return target; }
    /// The rectangle of a move or resize, or the point of a mouse event as its origin.
    const UI_Rectangle& Rect() const { return rect; }
    /// The origin of rect: the point of a mouse event.
    const UI_Point& Point() const { return rect.Origin(); }
    /// The character of a key event.
    char Key() const { return key; }
    /// The slider position of a scroll event.
    long ScrollPosition() const { return scrollPosition; }
    /// Shift was held.
    bool ShiftDown() const { return shiftDown; }
    /// Alt was held.
    bool AltDown() const { return altDown; }
    /// Ctrl was held.
    bool CtrlDown() const { return ctrlDown; }
    /// The window-system message the event came from; null for none.
    const QMSG* RawMessage() const { return rawMessage; }

    UI_Rectangle rect;                 ///< See Rect().
    char key = 0;                      ///< See Key().
    long scrollPosition = 0;           ///< See ScrollPosition().
    bool shiftDown = false;            ///< See ShiftDown().
    bool altDown = false;              ///< See AltDown().
    bool ctrlDown = false;             ///< See CtrlDown().
    QMSG* rawMessage = nullptr;        ///< See RawMessage(); owned by the event.
    UI_VisualObject* origin = nullptr; ///< See Origin().
    UI_VisualObject* target = nullptr; ///< See Target().
    unsigned char type = UIE_None;     ///< See Type().

private:
    void TakeOver(const UI_Event& e);
};

#endif
