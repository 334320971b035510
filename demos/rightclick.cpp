// rightclick: a menu bar and a popup menu (right or middle mouse button). Individual menu items
// are bound to methods with event bindings: some choices show a message box, and highlighting
// any item names it in the hint label until the highlight leaves.

#include <cstdint>

#include "base/string.h"
#include "ui/application.h"
#include "ui/composite.h"
#include "ui/evbinding.h"
#include "ui/event.h"
#include "ui/label.h"
#include "ui/menu.h"
#include "ui/stddialog.h"

namespace {

// This text is shown at start-up and restored by ShowHint whenever a highlight leaves an item.
const char* const kHintText = "Right mouse btn gives popup menu";

const UI_MenuDescriptor kMarchItems[] = {
    {"A one", 301, nullptr},
    {"A two", 302, nullptr},
    {nullptr, 0, nullptr},
};

// Mar (312) opens the cascade kMarchItems; the all-null row ends the list.
const UI_MenuDescriptor kOneItems[] = {
    {"&Jan", 310, nullptr}, {"&Feb", 311, nullptr}, {"&Mar", 312, kMarchItems}, {"---", 0, nullptr},
    {"&Apr", 313, nullptr}, {"Ma&y", 314, nullptr}, {nullptr, 0, nullptr},
};

const UI_MenuDescriptor kTwoItems[] = {
    {"Monday", 331, nullptr},
    {"Tuesday", 332, nullptr},
    {"Wednesday", 333, nullptr},
    {nullptr, 0, nullptr},
};

const UI_MenuDescriptor kMenuBar[] = {
    {"&One", 1, kOneItems},
    {"&Two", 2, kTwoItems},
    {nullptr, 0, nullptr},
};

const UI_MenuDescriptor kAddItems[] = {
    {"Sub1", 103, nullptr},
    {"Sub2", 104, nullptr},
    {nullptr, 0, nullptr},
};

const UI_MenuDescriptor kPopup[] = {
    {"&Add", 101, kAddItems},
    {"&Remove", 102, nullptr},
    {nullptr, 0, nullptr},
};

// Items whose highlight is reported, each list ended by 0.
const long kPopupIds[] = {103, 104, 101, 102, 0};
// Ids 1 and 2 are the pull-down titles, and 301 and 302 are Mar's cascade items. Because 0 ends
// the list, an item with id 0 cannot be watched.
const long kMenuBarIds[] = {1, 2, 301, 302, 310, 311, 312, 313, 314, 331, 332, 333, 0};

// The label of a menu item as the user reads it: without its first ampersand.
CL_String Shown(const CL_String& label) {
    CL_String text = label;
    // For example, "&Jan" becomes "Jan" and "Ma&y" becomes "May".
    text.Replace("&", "", 0, 1);
    return text;
}

void Announce(const CL_String& text) {
    UI_MessageBox(text.Text(), "", nullptr, 0, 0);
}

// Reports the choices made in the menu bar.
class MenuChoiceReporter {
public:
    // The method type matches ReportChoice, is stored in ChoiceRecord, and is given to
    // UI_EventBinding2 together with an id.
    typedef bool (MenuChoiceReporter::*Method)(UI_Event&, long);

    void Init(UI_MenuBar* bar);
    bool ReportChoice(UI_Event& e, long id);

private:
    // This pointer is set by Init. If it is null, ReportChoice shows nothing but still returns
    // true.
    UI_MenuBar* menuBar = nullptr;
};

// One record of the reporter's choice table.
struct __attribute__((packed)) ChoiceRecord {
    int32_t id;
    MenuChoiceReporter::Method method;
    // This field holds the event type the record binds to; every record uses UIE_Command.
    uint8_t type;
};

// The methods are filled in at start-up, before the window is built.
ChoiceRecord choiceTable[] = {
    {310, nullptr, UIE_Command}, {311, nullptr, UIE_Command}, {312, nullptr, UIE_Command},
    {313, nullptr, UIE_Command}, {314, nullptr, UIE_Command},
};

// This must run before the window's constructor, because reporter.Init binds whatever method each
// record holds at that moment; ApplicationMain calls it first.
void FillChoiceTable() {
    for (ChoiceRecord& r : choiceTable)
        r.method = &MenuChoiceReporter::ReportChoice;
}

// The bar is stored even when it is null, and then no bindings are made.
void MenuChoiceReporter::Init(UI_MenuBar* bar) {
    menuBar = bar;
    if (menuBar == nullptr)
        return;
    for (const ChoiceRecord& r : choiceTable) {
        const long id = r.id;
        const Method method = r.method;
        const unsigned char type = r.type;
        // Ids not found in the bar are skipped. The binding passes the record's id back as
        // ReportChoice's long argument.
        if (UI_MenuItem* item = menuBar->Item(id))
            item->AddEventClient(type, UI_EventBinding2<MenuChoiceReporter>(this, method, id));
    }
}

bool MenuChoiceReporter::ReportChoice(UI_Event&, long id) {
    // The item is found again by id to read its current title. For example, id 314 gives "Ma&y",
    // which is shown as "You chose May".
    UI_MenuItem* item = menuBar != nullptr ? menuBar->Item(id) : nullptr;
    if (item != nullptr)
        Announce(CL_String("You chose ") + Shown(item->Title()));
    return true;
}

class PopupDemoWindow : public UI_CompositeVObject {
public:
    PopupDemoWindow();

    bool ButtonDown(const UI_Point& p, int button, bool shift, bool ctrl) override;

    bool ShowSelected(UI_Event& e, long id);
    bool ShowFocus(UI_Event& e, long id);
    bool ShowHint();

private:
    void WatchHighlight(UI_Menu* menu, const long* ids);

    UI_PopupMenu* popup = nullptr;
    UI_Label* hint = nullptr;
    MenuChoiceReporter reporter;
};

PopupDemoWindow::PopupDemoWindow()
    : UI_CompositeVObject(nullptr, nullptr, false, UI_Rectangle(100, 100, 350, 200), -1) {
    Title() = "KOVA Popup Menu Demo";
    // The bar must exist before reporter.Init, which binds the One pull-down's items 310 to 314.
    UI_MenuBar* bar = new UI_MenuBar(this, kMenuBar);
    reporter.Init(bar);
    popup = new UI_PopupMenu(this, kPopup);
    // Only Add (101) and Remove (102) get ShowSelected; Sub1 and Sub2 (103, 104) report only their
    // highlight.
    for (long id : {101L, 102L}) {
        if (UI_MenuItem* item = popup->Item(id))
            item->AddEventClient(UIE_Command, UI_EventBinding2<PopupDemoWindow>(
                                                  this, &PopupDemoWindow::ShowSelected, id));
    }
    // The hint label must exist before WatchHighlight binds the handlers that write into it.
    hint = new UI_Label(this, UI_Rectangle(5, 50, 290, 30), -1);
    hint->Title() = kHintText;
    WatchHighlight(popup, kPopupIds);
    WatchHighlight(bar, kMenuBarIds);
}

void PopupDemoWindow::WatchHighlight(UI_Menu* menu, const long* ids) {
    // The walk stops at the terminating 0.
    for (; *ids != 0; ++ids) {
        UI_MenuItem* item = menu->Item(*ids);
        if (item == nullptr)
            continue;
        // Each watched item gets two clients: gaining focus calls ShowFocus, and losing it calls
        // ShowHint.
        item->AddEventClient(UIE_GetFocus, UI_EventBinding2<PopupDemoWindow>(
                                               this, &PopupDemoWindow::ShowFocus, *ids));
        item->AddEventClient(UIE_LoseFocus,
                             UI_EventBinding0<PopupDemoWindow>(this, &PopupDemoWindow::ShowHint));
    }
}

bool PopupDemoWindow::ButtonDown(const UI_Point& p, int button, bool, bool) {
    // Buttons 2 and 3 open the popup at the click point; the method returns false whatever the
    // button.
    if ((button == 2 || button == 3) && popup != nullptr)
        popup->PopUp(p);
    return false;
}

bool PopupDemoWindow::ShowSelected(UI_Event&, long id) {
    // The message joins "Selected: " with the item's id, for example 102 for Remove.
    Announce(CL_String("Selected: ") + id);
    return true;
}

bool PopupDemoWindow::ShowFocus(UI_Event& e, long) {
    // The text comes from the origin's title rather than the id, so highlighting "&Feb" shows
    // "'Feb' has focus".
    if (e.Origin() != nullptr && hint != nullptr)
        hint->Title() = CL_String("'") + Shown(e.Origin()->Title()) + "' has focus";
    return true;
}

bool PopupDemoWindow::ShowHint() {
    if (hint != nullptr)
        hint->Title() = kHintText;
    return true;
}

} // namespace

int ApplicationMain(UI_Application& app, int, char*[]) {
    // This call fills the choice table before the window's constructor reads it.
    FillChoiceTable();
    PopupDemoWindow* window = new PopupDemoWindow;
    app.SetMainWindow(window);
    app.Run();
    return 0;
}
