#include "ui/strview.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "base/binding.h"
#include "ui/composite.h"

namespace {

typedef CL_Binding0<UI_StringView> SelectionBinding;

SelectionBinding ShowBinding(UI_StringView* v) {
    return SelectionBinding(v, &UI_StringView::ShowSelection);
}

// The view's own writes to its selection object must not come back as ShowSelection.
class QuietSelection {
public:
    QuietSelection(CL_Object& s, UI_StringView* v) : selection(s), binding(ShowBinding(v)) {
        had = selection.HasClient(binding);
        if (had)
            selection.RemoveClient(binding);
    }
    ~QuietSelection() {
        if (had)
            selection.AddClient(binding);
    }
    QuietSelection(const QuietSelection&) = delete;
    QuietSelection& operator=(const QuietSelection&) = delete;

private:
    CL_Object& selection;
    SelectionBinding binding;
    bool had = false;
};

unsigned long ViewStyle(bool multiple) {
    unsigned long s = WS_VISIBLE | LS_HORZSCROLL;
    if (multiple)
        s |= LS_MULTIPLESEL | LS_EXTENDEDSEL;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// UI_StringViewModel.

UI_StringViewModel::UI_StringViewModel() {
    AddClient(CL_Binding0<UI_StringViewModel>(this, &UI_StringViewModel::Rebind));
}

UI_StringViewModel::UI_StringViewModel(const char* const* data, long count)
    : CL_StringSequence(data, count) {
    AddClient(CL_Binding0<UI_StringViewModel>(this, &UI_StringViewModel::Rebind));
    Rebind();
}

UI_StringViewModel::~UI_StringViewModel() {
    // A view that outlives its model must not reach it afterwards.
    for (long i = 0; i < views.Size(); i++) {
        if (auto* v = static_cast<UI_StringView*>(views.ElementAtRank(i)))
            v->ModelGone();
    }
    views.Clear();
}

UI_StringViewModel& UI_StringViewModel::operator=(const UI_StringViewModel& s) {
    CL_StringSequence::operator=(s);
    return *this;
}

void UI_StringViewModel::AddView(UI_StringView* v) {
    if (v != nullptr)
        views.Add(v);
}

void UI_StringViewModel::RemoveView(UI_StringView* v) {
    if (v != nullptr)
        views.Remove(v);
}

// Marks the change an operation makes while it runs; nested changes restore the outer one.
class UI_StringViewModel::ChangeScope {
public:
    ChangeScope(UI_StringViewModel& m, Change::Kind kind, long index) : model(m), outer(m.change) {
        model.change = Change{kind, index};
    }
    ~ChangeScope() { model.change = outer; }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    UI_StringViewModel& model;
    Change outer;
};

bool UI_StringViewModel::Insert(const CL_String& v, long after) {
    ChangeScope scope(*this, Change::Inserted, after + 1);
    return CL_StringSequence::Insert(v, after);
}

long UI_StringViewModel::InsertInOrder(const CL_String& v) {
    // The place the sequence's own scan will find, known before its clients run.
    long at = 0;
    while (at < Length() && Rules::Compare(Item(at), v) < 0)
        at++;
    ChangeScope scope(*this, Change::Inserted, at);
    return CL_StringSequence::InsertInOrder(v);
}

long UI_StringViewModel::Add(const CL_String& v) {
    ChangeScope scope(*this, Change::Inserted, Length());
    return CL_StringSequence::Add(v);
}

CL_String UI_StringViewModel::Remove(long i) {
    ChangeScope scope(*this, Change::Removed, i);
    return CL_StringSequence::Remove(i);
}

bool UI_StringViewModel::Sort(long start, long n) {
    ChangeScope scope(*this, Change::Reordered, -1);
    return CL_StringSequence::Sort(start, n);
}

namespace {

typedef CL_Binding2<UI_StringViewModel> ElementBinding;

// A tag packs the index an element was bound for (sizes are 32-bit) and the log length then.
static_assert(sizeof(long) >= 8, "a tag needs 64 bits");
long Tag(long index, size_t logged) {
    return static_cast<long>(static_cast<unsigned long>(logged) << 32 |
                             static_cast<uint32_t>(index));
}
long TaggedIndex(long tag) {
    return static_cast<long>(static_cast<uint32_t>(tag));
}
size_t TaggedLog(long tag) {
    return static_cast<size_t>(static_cast<unsigned long>(tag) >> 32);
}

// The log is folded when replaying it would cost about as much as renumbering is worth: a
// renumbering of n strings then happens at most once per n/64 moves.
size_t MaxMoves(long n) {
    return std::max<size_t>(256, static_cast<size_t>(n) / 64);
}

// Gives e the model's binding with `tag`: the binding it holds takes the new tag in place.
void Bind(CL_String& e, const ElementBinding& b) {
    if (CL_Binding* held = e.HeldClient(b))
        static_cast<ElementBinding*>(held)->SetValue(b.Value());
    else
        e.AddClient(b);
}

// The lookup table's home slot of an element: its address times a constant with well-spread
// bits, scaled to the table by its top bits, so that neighbouring blocks spread over the table.
size_t HomeSlot(const CL_Object* element, size_t slots) {
    const uint64_t h =
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>((h >> 32) * static_cast<uint64_t>(slots) >> 32);
}

} // namespace

bool UI_StringViewModel::Rebind() {
    const long n = Length();
    const long known = static_cast<long>(bound.size());
    const long at = change.index;
    // One string inserted or removed: only the numbering of the strings behind it moves, and
    // that is logged (nothing to log at the end of the sequence).
    if (change.kind == Change::Inserted && at >= 0 && at < n && known == n - 1) {
        CL_String& e = Item(at);
        bound.insert(bound.begin() + at, &e);
        if (at < n - 1)
            moves.push_back(Move{at, +1});
        if (moves.size() > MaxMoves(n))
            Renumber();
        else
            Bind(e,
                 ElementBinding(this, &UI_StringViewModel::ElementChanged, Tag(at, moves.size())));
        return true;
    }
    if (change.kind == Change::Removed && at >= 0 && at <= n && known == n + 1) {
        bound.erase(bound.begin() + at);
        if (at < n)
            moves.push_back(Move{at, -1});
        if (moves.size() > MaxMoves(n))
            Renumber();
        return true;
    }
    // The same strings in a new order: each keeps its binding and its tag, which no longer
    // leads to it; the lookup table finds it instead. Only the slots are read, no string.
    if (change.kind == Change::Reordered && known == n) {
        for (long i = 0; i < n; i++)
            bound[static_cast<size_t>(i)] = &Item(i);
        moves.clear();
        std::vector<Entry>().swap(lookup);
        lookupWanted = true;
        return true;
    }
    Renumber();
    return true;
}

void UI_StringViewModel::Renumber() {
    const long n = Length();
    moves.clear();
    std::vector<Entry>().swap(lookup);
    lookupWanted = false;
    bound.resize(static_cast<size_t>(n));
    for (long i = 0; i < n; i++) {
        CL_String& e = Item(i);
        Bind(e, ElementBinding(this, &UI_StringViewModel::ElementChanged, Tag(i, 0)));
        bound[static_cast<size_t>(i)] = &e;
    }
}

void UI_StringViewModel::CollectTexts(std::vector<const char*>& texts) const {
    const long n = Length();
    texts.resize(static_cast<size_t>(n));
    // After a sort the strings lie anywhere: each is asked for a few ahead, so the reads
    // overlap instead of waiting one by one.
    constexpr long ahead = 8;
    for (long i = 0; i < n; i++) {
        if (i + ahead < n)
            __builtin_prefetch(&Item(i + ahead));
        texts[static_cast<size_t>(i)] = Item(i).Text();
    }
}

long UI_StringViewModel::Replay(long i, size_t from) const {
    for (size_t k = from; k < moves.size(); k++) {
        const Move& m = moves[k];
        if (m.by > 0 ? i >= m.at : i > m.at)
            i += m.by;
    }
    return i;
}

long UI_StringViewModel::LookUp(const CL_Object& element) {
    const size_t n = bound.size();
    if (lookup.empty()) {
        // At most two thirds full, so a probe ends after a few slots.
        const size_t slots = n + n / 2 + 16;
        lookup.assign(slots, Entry{nullptr, -1});
        for (size_t i = 0; i < n; i++) {
            size_t at = HomeSlot(bound[i], slots);
            while (lookup[at].element != nullptr)
                at = at + 1 == slots ? 0 : at + 1;
            lookup[at] = Entry{bound[i], static_cast<long>(i)};
        }
        lookupLog = moves.size();
    }
    const size_t slots = lookup.size();
    for (size_t at = HomeSlot(&element, slots); lookup[at].element != nullptr;
         at = at + 1 == slots ? 0 : at + 1) {
        if (lookup[at].element != &element)
            continue;
        const long i = Replay(lookup[at].index, lookupLog);
        if (i >= 0 && static_cast<size_t>(i) < n && bound[static_cast<size_t>(i)] == &element)
            return i;
    }
    return -1;
}

long UI_StringViewModel::IndexOf(const CL_Object& element, long tag) {
    const long n = static_cast<long>(bound.size());
    const size_t from = TaggedLog(tag);
    if (from <= moves.size()) {
        const long i = Replay(TaggedIndex(tag), from);
        if (i >= 0 && i < n && bound[static_cast<size_t>(i)] == &element)
            return i;
    }
    if (lookupWanted) {
        if (const long i = LookUp(element); i >= 0)
            return i;
    }
    // Not where the log says (it cannot happen while the log is kept right): look for it.
    for (long k = 0; k < n; k++)
        if (bound[static_cast<size_t>(k)] == &element)
            return k;
    return -1;
}

bool UI_StringViewModel::ElementChanged(CL_Object& element, long tag) {
    const long i = IndexOf(element, tag);
    if (i < 0)
        return true;
    // A view's reaction may remove views from the set: walk a copy.
    CL_ObjectSet current(views);
    for (long k = 0; k < current.Size(); k++) {
        auto* v = static_cast<UI_StringView*>(current.ElementAtRank(k));
        if (v != nullptr && views.Includes(v))
            v->ItemChanged(i);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// UI_StringView.

UI_StringView::UI_StringView(UI_VisualObject* p, UI_StringViewModel* m, const UI_Rectangle& r,
                             bool mult, long i, long s)
    : UI_SimpleVObject(p, m, i, r, s), multiple(mult) {
    style = ViewStyle(multiple);
}

UI_StringView::UI_StringView(UI_VisualObject* p, const UI_Rectangle& r, bool mult, long i, long s)
    : UI_SimpleVObject(p, r, i, s), multiple(mult) {
    model = new (std::nothrow) UI_StringViewModel;
    style = ViewStyle(multiple);
}

UI_StringView::~UI_StringView() {
    if (UI_StringViewModel* m = StringModel())
        m->RemoveView(this);
}

void UI_StringView::ModelGone() {
    if (model != nullptr)
        model->RemoveClient(CL_Binding0<UI_VisualObject>(this, &UI_VisualObject::ModelChanged));
    model = nullptr;
    ownsModel = false;
    if (handle != 0)
        WinSendMsg(handle, LM_DELETEALL, 0, 0);
}

void UI_StringView::Hide() {
    UI_VisualObject::Hide();
}

void UI_StringView::Show() {
    UI_VisualObject::Show();
}

CLASS UI_StringView::WindowClass() {
    return WC_LISTBOX;
}

bool UI_StringView::CreateWindow() {
    return UI_SimpleVObject::CreateWindow();
}

void UI_StringView::Refill() {
    if (handle == 0)
        return;
    WinSendMsg(handle, LM_DELETEALL, 0, 0);
    UI_StringViewModel* m = StringModel();
    if (m == nullptr)
        return;
    // One message for the whole list: the list box grows once and lays out once.
    std::vector<const char*> texts;
    m->CollectTexts(texts);
    const LBOXINFO where{LIT_END, static_cast<ULONG>(texts.size()), 0, 0};
    WinSendMsg(handle, LM_INSERTMULTITEMS, MPFROMP(&where), MPFROMP(texts.data()));
}

bool UI_StringView::FollowOneRow(UI_StringViewModel& m) {
    const UI_StringViewModel::Change& c = m.CurrentChange();
    const long n = m.Length();
    const long shown = LONGFROMMP(WinSendMsg(handle, LM_QUERYITEMCOUNT, 0, 0));
    // A view that missed a change (a client changed the model while others were still being
    // told) is not one row behind and is refilled instead.
    if (c.kind == UI_StringViewModel::Change::Inserted && c.index >= 0 && c.index < n &&
        shown == n - 1) {
        WinSendMsg(handle, LM_INSERTITEM, MPFROMLONG(c.index), MPFROMP(m[c.index].Text()));
    } else if (c.kind == UI_StringViewModel::Change::Removed && c.index >= 0 && c.index <= n &&
               shown == n + 1) {
        WinSendMsg(handle, LM_DELETEITEM, MPFROMLONG(c.index), 0);
    } else {
        return false;
    }
    // As a refill leaves the list box: nothing selected, the first string at the top and the
    // cursor (and the anchor of range selections) on it.
    if (LONGFROMMP(WinSendMsg(handle, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), 0)) != LIT_NONE)
        WinSendMsg(handle, LM_SELECTITEM, MPFROMLONG(LIT_NONE), MPFROMLONG(FALSE));
    WinSendMsg(handle, LM_SETTOPINDEX, MPFROMLONG(0), 0);
    if (n > 0)
        WinSendMsg(handle, LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(FALSE));
    return true;
}

bool UI_StringView::ModelChanged() {
    if (handle == 0)
        return true;
    UI_StringViewModel* m = StringModel();
    if (m == nullptr || !FollowOneRow(*m))
        Refill();
    ReadSelection();
    return true;
}

void UI_StringView::CompleteCreation() {
    UI_SimpleVObject::CompleteCreation();
    if (UI_StringViewModel* m = StringModel())
        m->AddView(this);
    Refill();
}

long UI_StringView::TopIndex() {
    if (handle == 0)
        return -1;
    return LONGFROMMP(WinSendMsg(handle, LM_QUERYTOPINDEX, 0, 0));
}

long UI_StringView::VisibleCount() {
    ReportNotImplemented("VisibleCount");
    return 0;
}

void UI_StringView::SetTopIndex(long i) {
    if (handle != 0 && i >= 0)
        WinSendMsg(handle, LM_SETTOPINDEX, MPFROMLONG(i), 0);
}

bool UI_StringView::ItemChanged(long i) {
    UI_StringViewModel* m = StringModel();
    if (m == nullptr || i < 0 || i >= m->Length())
        return false;
    if (handle != 0)
        WinSendMsg(handle, LM_SETITEMTEXT, MPFROMLONG(i), MPFROMP((*m)[i].Text()));
    ShowSelection();
    return true;
}

void UI_StringView::QuerySelected(CL_IntegerSet& into) {
    into.Clear();
    if (handle == 0)
        return;
    LONG previous = LIT_FIRST;
    for (;;) {
        const LONG s = LONGFROMMP(WinSendMsg(handle, LM_QUERYSELECTION, MPFROMLONG(previous), 0));
        // The answer grows with each query; anything else would loop for ever.
        if (s == LIT_NONE || s <= previous)
            break;
        into.Add(s);
        previous = s;
    }
}

// ---------------------------------------------------------------------------------------------
// UI_ExOrStringView.

UI_ExOrStringView::UI_ExOrStringView(UI_VisualObject* p, UI_StringViewModel* m,
                                     const UI_Rectangle& r, long i)
    : UI_StringView(p, m, r, false, i, -1), selection(-1) {
    selection.AddClient(ShowBinding(this));
}

UI_ExOrStringView::UI_ExOrStringView(UI_VisualObject* p, const UI_Rectangle& r, long i)
    : UI_StringView(p, r, false, i, -1), selection(-1) {
    selection.AddClient(ShowBinding(this));
}

UI_ExOrStringView::~UI_ExOrStringView() = default;

bool UI_ExOrStringView::Activate() {
    ReadSelection();
    return false;
}

void UI_ExOrStringView::ReadSelection() {
    long s = -1;
    if (handle != 0)
        s = LONGFROMMP(WinSendMsg(handle, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), 0));
    if (s < 0)
        s = -1;
    QuietSelection quiet(selection, this);
    selection = s;
}

bool UI_ExOrStringView::ShowSelection() {
    UI_StringViewModel* m = StringModel();
    const long count = m != nullptr ? m->Length() : 0;
    if (selection.Value() < 0 || selection.Value() >= count) {
        QuietSelection quiet(selection, this);
        selection = -1;
    }
    if (handle != 0)
        WinSendMsg(handle, LM_SELECTITEM, MPFROMLONG(selection.Value()), MPFROMLONG(TRUE));
    return true;
}

// ---------------------------------------------------------------------------------------------
// UI_OrStringView.

UI_OrStringView::UI_OrStringView(UI_VisualObject* p, UI_StringViewModel* m, const UI_Rectangle& r,
                                 long i)
    : UI_StringView(p, m, r, true, i, -1) {
    selection.AddClient(ShowBinding(this));
}

UI_OrStringView::UI_OrStringView(UI_VisualObject* p, const UI_Rectangle& r, long i)
    : UI_StringView(p, r, true, i, -1) {
    selection.AddClient(ShowBinding(this));
}

UI_OrStringView::~UI_OrStringView() = default;

bool UI_OrStringView::Activate() {
    ReadSelection();
    return false;
}

void UI_OrStringView::ReadSelection() {
    CL_IntegerSet now;
    QuerySelected(now);
    QuietSelection quiet(selection, this);
    selection = now;
}

bool UI_OrStringView::ShowSelection() {
    UI_StringViewModel* m = StringModel();
    const long count = m != nullptr ? m->Length() : 0;
    {
        CL_IntegerSet outside;
        for (long k = 0; k < selection.Size(); k++) {
            const long v = selection.ElementAtRank(k);
            if (v < 0 || v >= count)
                outside.Add(v);
        }
        if (outside.Size() > 0) {
            QuietSelection quiet(selection, this);
            selection -= outside;
        }
    }
    if (handle == 0)
        return true;
    CL_IntegerSet shown;
    QuerySelected(shown);
    const CL_IntegerSet off(shown - selection);
    const CL_IntegerSet on(selection - shown);
    for (long k = 0; k < off.Size(); k++)
        WinSendMsg(handle, LM_SELECTITEM, MPFROMLONG(off.ElementAtRank(k)), MPFROMLONG(FALSE));
    for (long k = 0; k < on.Size(); k++)
        WinSendMsg(handle, LM_SELECTITEM, MPFROMLONG(on.ElementAtRank(k)), MPFROMLONG(TRUE));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Children-table makers.

UI_VisualObject* UI_MakeExOrStringView(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                       const UI_ChildRecord& record) {
    return new (std::nothrow) UI_ExOrStringView(parent, r, record.id);
}

UI_VisualObject* UI_MakeOrStringView(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                     const UI_ChildRecord& record) {
    return new (std::nothrow) UI_OrStringView(parent, r, record.id);
}
