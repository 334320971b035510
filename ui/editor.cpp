/*
 * Keeps an entry field or multi-line editor window in step with a CL_String model and a
 * CL_Interval selection. Model() pulls the window's text into the model, and ModelChanged and
 * CompleteCreation push the model out. The selection carries a client bound to ShowSelection, so
 * assigning to it moves the window's highlight. Selection() reads the window's span back through
 * SetSelectionQuietly, which keeps that client from firing. UI_TextEditor keeps this flow but
 * swaps in the multi-line messages.
 */
#include "ui/editor.h"

#include <cstring>
#include <new>

#include "base/binding.h"
#include "base/memory.h"

namespace {

typedef CL_Binding0<UI_StringEditor> EditorBinding;

// Each call builds a new binding to ShowSelection, and the same form is used to add, test and
// remove the client.
EditorBinding SelectionClient(UI_StringEditor* e) {
    return EditorBinding(e, &UI_StringEditor::ShowSelection);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// UI_StringEditor.

UI_StringEditor::UI_StringEditor(UI_VisualObject* p, const UI_Rectangle& r, long i, long s)
    : UI_SimpleVObject(p, r, i, s), selection(-1, -1) {
    // Only this constructor creates the model; the other shows the caller's string.
    model = new CL_String;
    // From here on, any assignment to the selection calls ShowSelection.
    selection.AddClient(SelectionClient(this));
    style = WS_VISIBLE | ES_MARGIN;
}

UI_StringEditor::UI_StringEditor(UI_VisualObject* p, CL_String* m, long i, const UI_Rectangle& r,
                                 long s)
    : UI_SimpleVObject(p, m, i, r, s), selection(-1, -1) {
    selection.AddClient(SelectionClient(this));
    style = WS_VISIBLE | ES_MARGIN;
}

UI_StringEditor::~UI_StringEditor() {
    selection.RemoveClient(SelectionClient(this));
}

CL_Object* UI_StringEditor::Model() {
    // Without a window the model keeps its text: CompleteCreation shows it when the window is
    // made.
    auto* text = static_cast<CL_String*>(model);
    if (text == nullptr || handle == 0)
        return model;
    // The length leaves out the terminator: for "abc" it is 3, the buffer gets 4 bytes and the
    // query is told 4.
    const LONG length = WinQueryWindowTextLength(handle);
    if (length < 0)
        return model;
    char* buffer = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    if (buffer == nullptr)
        return model;
    buffer[0] = '\0';
    WinQueryWindowText(handle, length + 1, buffer);
    // The model is assigned only when the window's text differs from it.
    if (std::strcmp(buffer, text->Text()) != 0)
        SetModelValue(CL_String(buffer));
    delete[] buffer;
    return model;
}

CLASS UI_StringEditor::WindowClass() {
    return WC_ENTRYFIELD;
}

bool UI_StringEditor::ApplyTitle() {
    return true;
}

bool UI_StringEditor::ModelChanged() {
    auto* text = static_cast<CL_String*>(model);
    if (handle != 0 && text != nullptr && text->Length() > 0)
        WinSetWindowText(handle, text->Text());
    return true;
}

void UI_StringEditor::CompleteCreation() {
    UI_SimpleVObject::CompleteCreation();
    // A limit set before the window existed takes effect now, before the text is shown.
    if (handle != 0 && maxLength > 0)
        SetMaxLength(maxLength);
    auto* text = static_cast<CL_String*>(model);
    if (handle != 0 && text != nullptr && text->Length() > 0)
        WinSetWindowText(handle, text->Text());
}

void UI_StringEditor::SetSelectionQuietly(long first, long last) {
    // An unchanged span returns early and leaves the clients alone.
    if (selection.Low() == first && selection.High() == last)
        return;
    const EditorBinding client = SelectionClient(this);
    const bool had = selection.HasClient(client);
    // The client is detached only if it was attached, and put back afterwards, so a span just read
    // from the window is not sent back to it.
    if (had)
        selection.RemoveClient(client);
    selection = CL_Interval(first, last);
    if (had)
        selection.AddClient(client);
}

CL_Interval& UI_StringEditor::Selection() {
    if (handle != 0) {
        const MRESULT r = WinSendMsg(handle, EM_QUERYSEL, 0, 0);
        // The high half is one past the last character, matching ShowSelection's High()+1: a span
        // answered as 2 and 5 is stored as (2, 4).
        SetSelectionQuietly(MPLO(r), static_cast<long>(MPHI(r)) - 1);
    }
    return selection;
}

bool UI_StringEditor::SetMaxLength(long n) {
    if (n <= 0 || n > 32767)
        return false;
    maxLength = n;
    // Without a window the limit is only recorded, and CompleteCreation sends it later.
    if (handle != 0)
        WinSendMsg(handle, EM_SETTEXTLIMIT, MP2(static_cast<uint32_t>(n), 0), 0);
    return true;
}

long UI_StringEditor::MaxLength() {
    return maxLength;
}

bool UI_StringEditor::ShowSelection() {
    if (handle != 0)
        WinSendMsg(handle, EM_SETSEL,
                   MP2(static_cast<uint32_t>(selection.Low()),
                       static_cast<uint32_t>(selection.High() + 1)),
                   0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// UI_TextEditor.

UI_TextEditor::UI_TextEditor(UI_VisualObject* p, const UI_Rectangle& r, long i)
    : UI_StringEditor(p, r, i, -1) {
    // This style replaces the one set by the string editor's constructor.
    style = WS_VISIBLE | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL;
}

UI_TextEditor::~UI_TextEditor() = default;

CLASS UI_TextEditor::WindowClass() {
    return WC_MLE;
}

CL_Interval& UI_TextEditor::Selection() {
    // The packed answer of query mode 0 holds 16 bits per end, too few for a long text: the
    // two ends are asked for one at a time.
    if (handle != 0) {
        // Each end is asked for with its own query mode.
        const LONG first = LONGFROMMP(WinSendMsg(handle, MLM_QUERYSEL, MLFQS_MINSEL, 0));
        const LONG end = LONGFROMMP(WinSendMsg(handle, MLM_QUERYSEL, MLFQS_MAXSEL, 0));
        SetSelectionQuietly(first, static_cast<long>(end) - 1);
    }
    return selection;
}

bool UI_TextEditor::SetMaxLength(long n) {
    // A limit of 0 or below is stored, but CompleteCreation does not send it again because it only
    // reapplies positive limits.
    maxLength = n;
    if (handle != 0)
        WinSendMsg(handle, MLM_SETTEXTLIMIT, MPFROMLONG(n), 0);
    return true;
}

bool UI_TextEditor::ShowSelection() {
    if (handle != 0)
        WinSendMsg(handle, MLM_SETSEL, MPFROMLONG(selection.Low()),
                   MPFROMLONG(selection.High() + 1));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Children-table makers.

UI_VisualObject* UI_MakeStringEditor(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                     const UI_ChildRecord& record) {
    // Only record.id is taken from the record. Under nothrow, a failed allocation answers null.
    return new (std::nothrow) UI_StringEditor(parent, r, record.id, -1);
}

UI_VisualObject* UI_MakeTextEditor(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                   const UI_ChildRecord& record) {
    return new (std::nothrow) UI_TextEditor(parent, r, record.id);
}
