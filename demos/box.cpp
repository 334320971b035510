// twinlist: two string views over one shared model. The "Action" menu changes the model (and a
// private auxiliary set of strings that feeds and receives what moves in and out of it); both
// views follow every change because they follow the same model, and two labels echo each
// view's selection.

#include "base/memory.h"
#include "base/strgset.h"
#include "base/string.h"
#include "ui/application.h"
#include "ui/composite.h"
#include "ui/dialog.h"
#include "ui/event.h"
#include "ui/label.h"
#include "ui/menu.h"
#include "ui/stddialog.h"
#include "ui/strview.h"

// Every allocation of this program is tracked under the source tag "box".
#define new_box new (static_cast<short>(__LINE__), "box")

namespace {

// The trailing nullptr marks the end of the list; the model receives it together with -1 in the
// window's constructor.
const char* const kModelStrings[] = {
    "Chicago",  "New York",      "Atlanta",     "Bangalore",  "Beijing",   "Bombay",
    "Columbia", "San Francisco", "Los Angeles", "Copenhagen", "Amsterdam", "Berlin",
    "London",   "Bonn",          "Zurich",      "Vienna",     "Brussels",  nullptr};

// This array has no terminator because the constructor walks it with a range-for, so every entry
// goes into the auxiliary set.
const char* const kAuxiliaryStrings[] = {"Madrid",    "Tokyo",  "Osaka",    "Manila",
                                         "Santiago",  "Bogota", "Rio",      "Paris",
                                         "Barcelona", "Athens", "Budapest", "Moscow"};

// ChildEvent dispatches on the origin's Id(), so these values must stay distinct from one another;
// kModifyEditor is the entry field's id in kModifyDialog, and the Ok button there uses id 1.
enum : long {
    kActionMenu = 10,
    kAppendItem = 20,
    kRemoveSelection = 21,
    kQuit = 22,
    kMakeEmpty = 25,
    kModify = 26,
    kSort = 28,
    kLeftView = 200,
    kRightView = 201,
    kLeftLabel = 310,
    kRightLabel = 311,
    kModifyEditor = 32,
};

// Each item's id is matched in ChildEvent; the all-null row ends the list.
const UI_MenuDescriptor kActionItems[] = {
    {"&Append item", kAppendItem, nullptr},
    {"&Remove selection", kRemoveSelection, nullptr},
    {"&Make empty", kMakeEmpty, nullptr},
    {"&Sort", kSort, nullptr},
    {"M&odify...", kModify, nullptr},
    {"---", 0, nullptr},
    {"&Quit", kQuit, nullptr},
    {nullptr, 0, nullptr},
};

const UI_MenuDescriptor kMenuBar[] = {
    {"&Action", kActionMenu, kActionItems},
    {nullptr, 0, nullptr},
};

// The modify dialog: a prompt, the entry field and the button that closes it.
const UI_ChildRecord kModifyDialog[] = {
    {UI_ChildLabel, 31, 10, 10, 70, 30, 0, "String:", nullptr},
    {UI_ChildStringEditor, kModifyEditor, 80, 10, 100, 30, 1, "", nullptr},
    {UI_ChildPushButton, 1, 60, 50, 70, 30, 1, "Ok", nullptr},
    {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
};

void Inform(const char* text) {
    UI_MessageBox(text, "Info", nullptr, 0, 0);
}

class SharedModelWindow : public UI_CompositeVObject {
public:
    SharedModelWindow();
    ~SharedModelWindow() override;

    bool ChildEvent(UI_Event& e) override;

private:
    void AppendItem();
    void RemoveSelection();
    void MakeEmpty();
    void Modify();
    void Quit();
    void SetLabel(long labelId, const CL_String& text);

    // Both views are handed a pointer to this model, so any change made through it shows in both.
    UI_StringViewModel model;
    // Both view pointers are children created with this window as parent. The left view's
    // selection is read as one index through Value() and reset by assigning -1, while the right
    // view's is emptied with Clear().
    UI_ExOrStringView* leftView;
    UI_OrStringView* rightView;
    // This set holds the strings currently outside the model. AppendItem takes from it, and
    // RemoveSelection and MakeEmpty put strings back into it.
    CL_StringSet auxiliary;
};

SharedModelWindow::SharedModelWindow()
    : UI_CompositeVObject(nullptr, UI_Rectangle(100, 100, 480, 400), -1), model(kModelStrings, -1) {
    for (const char* s : kAuxiliaryStrings)
        auxiliary.Add(s);
    Title() = "KOVA Shared Model Demo";
    // Commands from this bar's items reach ChildEvent, where they are handled.
    new_box UI_MenuBar(this, kMenuBar);
    // Each label is placed at the same x as the view above it (40 or 200), so each one sits under
    // the view it echoes.
    leftView = new_box UI_ExOrStringView(this, &model, UI_Rectangle(40, 80, 130, 160), kLeftView);
    rightView = new_box UI_OrStringView(this, &model, UI_Rectangle(200, 80, 130, 160), kRightView);
    UI_Label* left = new_box UI_Label(this, UI_Rectangle(40, 260, 150, 20), kLeftLabel);
    UI_Label* right = new_box UI_Label(this, UI_Rectangle(200, 260, 150, 20), kRightLabel);
    // The results of new_box are checked for nullptr before use.
    if (left != nullptr)
        left->SetAlignment(0);
    if (right != nullptr)
        right->SetAlignment(0);
    // Id -1 means the heading is never looked up by SetLabel.
    UI_Label* heading = new_box UI_Label(this, UI_Rectangle(10, 40, 400, 20), -1);
    if (heading != nullptr)
        heading->Title() = "Two StringView objects with the same model:";
}

// The children (views, labels, menu) are gone before this runs: the controller deletes
// children first. The members go in reverse order: the auxiliary set, then the model.
SharedModelWindow::~SharedModelWindow() = default;

// Only command events are handled, and every other type returns false. A command with no origin is
// still reported as handled.
bool SharedModelWindow::ChildEvent(UI_Event& e) {
    if (e.Type() != UIE_Command)
        return false;
    if (e.Origin() == nullptr)
        return true;
    switch (e.Origin()->Id()) {
    case kAppendItem:
        AppendItem();
        break;
    case kRemoveSelection:
        RemoveSelection();
        break;
    case kMakeEmpty:
        MakeEmpty();
        break;
    case kSort:
        model.Sort(0);
        break;
    case kModify:
        Modify();
        break;
    case kQuit:
        Quit();
        break;
    case kLeftView:
        // The label shows "Selection: " followed by the view's selection as text.
        if (leftView != nullptr)
            SetLabel(kLeftLabel, CL_String("Selection: ") + leftView->Selection().AsString());
        break;
    case kRightView:
        if (rightView != nullptr)
            SetLabel(kRightLabel, CL_String("Selection: ") + rightView->Selection().AsString());
        break;
    default:
        break;
    }
    return true;
}

void SharedModelWindow::AppendItem() {
    if (auxiliary.Size() == 0) {
        Inform("Sorry, auxiliary set is empty");
        return;
    }
    // The copy is taken before Remove so that the string survives its removal from the set. For
    // example, with all 12 auxiliary strings present, the one at rank 11 moves.
    const CL_String last = auxiliary.ElementAtRank(auxiliary.Size() - 1);
    auxiliary.Remove(last);
    model.Add(last);
}

void SharedModelWindow::RemoveSelection() {
    const long i = leftView != nullptr ? leftView->Selection().Value() : -1;
    // A selection left over from a model that has shrunk counts as none.
    if (i < 0 || i >= model.Length()) {
        Inform("Please select a string on left StringView");
        return;
    }
    // The string is copied into the set before Remove(i), because the removal shifts every later
    // index down by one.
    auxiliary.Add(model[i]);
    model.Remove(i);
    // Both selections and labels are reset because, after the removal, a kept index would name a
    // different string, and the right view indexes the same model.
    leftView->Selection() = -1;
    if (rightView != nullptr)
        rightView->Selection().Clear();
    SetLabel(kLeftLabel, "");
    SetLabel(kRightLabel, "");
}

void SharedModelWindow::MakeEmpty() {
    // Walking from the last index down to 0 copies every string. On an empty model the loop does
    // not run.
    for (long i = model.Length() - 1; i >= 0; --i)
        auxiliary.Add(model[i]);
    model.Clear();
}

void SharedModelWindow::Modify() {
    const long i = leftView != nullptr ? leftView->Selection().Value() : -1;
    if (i < 0 || i >= model.Length()) {
        Inform("Please select a string to modify on left StringView");
        return;
    }
    UI_Dialog* dialog =
        new_box UI_Dialog(this, kModifyDialog, UI_Rectangle(30, 30, 200, 100), nullptr, -1);
    if (dialog == nullptr)
        return;
    dialog->Title() = "Enter a string";
    const UI_DialogResult result = dialog->ExecuteModal();
    // Id 1 is the Ok button. The bound is checked again after the modal run, so an index that no
    // longer fits the model is not written.
    if (result.id == 1 && i < model.Length()) {
        UI_VisualObject* editor = dialog->ChildWithId(kModifyEditor);
        CL_Object* text = editor != nullptr ? editor->Model() : nullptr;
        if (text != nullptr)
            model[i] = *text;
    }
    // The dialog is destroyed through the application whether or not Ok was pressed.
    if (UI_Application* app = UI_Application::Instance())
        app->DestroyView(dialog);
}

void SharedModelWindow::Quit() {
    CL_String text;
    // MaxMemoryUsed and CurrentMemoryUsage come from base/memory.h, the header that goes with the
    // allocations tagged by new_box.
    text.AssignWithFormat("Max mem used: %ld Current usage: %ld", MaxMemoryUsed(),
                          CurrentMemoryUsage());
    Inform(text.Text());
    if (UI_Application* app = UI_Application::Instance())
        app->End();
}

void SharedModelWindow::SetLabel(long labelId, const CL_String& text) {
    // A missing label is ignored.
    if (UI_VisualObject* label = ChildWithId(labelId))
        label->Title() = text;
}

} // namespace

int ApplicationMain(UI_Application& app, int, char*[]) {
    // If the allocation yields nullptr, the program returns 1 without running.
    SharedModelWindow* window = new_box SharedModelWindow;
    if (window == nullptr)
        return 1;
    app.SetMainWindow(window);
    app.Run();
    return 0;
}
