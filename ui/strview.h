#ifndef KOVA_UI_STRVIEW_H
#define KOVA_UI_STRVIEW_H

// String views: list boxes that show a sequence of strings and follow it. The strings live in a
// UI_StringViewModel, which several views may share. One string inserted or removed reaches every
// view as that one row inserted into or deleted from its list box, a change of one string
// replaces that one line, and every other change of the sequence (sorting, emptying, assignment,
// reading) refills every view. Each view
// keeps its own selection model (an integer for single selection, a set of integers for multiple
// selection) in step with its list box both ways: the user's clicks update the selection model,
// and assigning to the selection model moves the list box's selection.

#include <climits>
#include <vector>

#include "base/integer.h"
#include "base/sequence.h"
#include "base/set.h"
#include "ui/vobject.h"

class UI_CompositeVObject;
class UI_StringView;
struct UI_ChildRecord;

/// A string sequence that the string views showing it follow.
class UI_StringViewModel : public CL_StringSequence {
public:
    /// An empty model.
    UI_StringViewModel();
    /// The strings of a list of C strings; a count of -1 takes them up to the null pointer.
    UI_StringViewModel(const char* const* data, long count);
    /// Views register with one model object; a copy would not know them.
    UI_StringViewModel(const UI_StringViewModel&) = delete;
    /// Views still showing the model lose it (they show nothing afterwards).
    ~UI_StringViewModel() override;

    using CL_StringSequence::operator=;
    /// Copies the strings; the views registered with this model stay.
    UI_StringViewModel& operator=(const UI_StringViewModel& s);

    // The changes of one string, which tell the views (and the element bindings) which one row
    // they touch. Every other operation is a change of the whole sequence.
    using CL_StringSequence::Remove;
    bool Insert(const CL_String& v, long after) override;
    long InsertInOrder(const CL_String& v) override;
    long Add(const CL_String& v) override;
    CL_String Remove(long i) override;
    /// The same strings in a new order: their bindings stay as they are.
    bool Sort(long start = 0, long n = LONG_MAX) override;

    /// What the change being notified did: one string inserted at or removed from `index`, the
    /// same strings put in a new order (Reordered), or anything else (Whole). Valid while the
    /// model's clients run.
    struct Change {
        enum Kind { Whole, Inserted, Removed, Reordered };
        Kind kind = Whole;
        long index = -1;
    };
    /// The change being notified.
    const Change& CurrentChange() const { return change; }

    /// Registers a view to be told of this model's end (null is ignored).
    void AddView(UI_StringView* v);
    /// Unregisters a view (null is ignored).
    void RemoveView(UI_StringView* v);
    /// The views registered with this model.
    const CL_ObjectSet& Views() const { return views; }

private:
    friend class UI_StringView;
    class ChangeScope;
    // The text of every string, in order, for a refill.
    void CollectTexts(std::vector<const char*>& texts) const;
    // The model's own change client: keeps the numbering below in step with the sequence.
    bool Rebind();
    // Binds every element again for its present index and forgets the moves.
    void Renumber();
    // The index of element, whose binding carries `tag`; -1 when it is not in the sequence.
    long IndexOf(const CL_Object& element, long tag);
    // Where the log of moves puts the element that was at index i after `from` moves.
    long Replay(long i, size_t from) const;
    // The index of element through the lookup table (made when first needed after a reorder);
    // -1 when it is not there.
    long LookUp(const CL_Object& element);
    // The binding method on each element string: the element tagged `tag` changed.
    bool ElementChanged(CL_Object& element, long tag);

    CL_ObjectSet views;
    Change change;
    // The element at each index, as the element bindings last heard of the sequence.
    std::vector<const CL_String*> bound;
    // Each element's binding carries a tag: the index it was bound for and how many moves were
    // logged then. A string inserted or removed in front of others logs one move instead of
    // binding every string behind it again, and a notification replays the moves logged after
    // its tag. A long log is folded into a renumbering of all bindings.
    struct Move {
        long at;
        long by; // +1 inserted at `at`, -1 removed from `at`
    };
    std::vector<Move> moves;
    // After a reorder the tags are left as they were (a sort would otherwise reach every
    // string): an element whose tag no longer leads to it is found in this open-addressing
    // table of the elements by address, made from `bound` when first needed, with the index
    // each had and the log length then. Emptied whenever the tags are made right again.
    struct Entry {
        const CL_Object* element;
        long index;
    };
    std::vector<Entry> lookup;
    size_t lookupLog = 0;
    bool lookupWanted = false;
};

/// A list box showing the strings of a UI_StringViewModel and following its changes.
class UI_StringView : public UI_SimpleVObject {
public:
    /// Over a model owned by somebody else; the style argument is replaced by the view's own.
    UI_StringView(UI_VisualObject* parent, UI_StringViewModel* model, const UI_Rectangle& r,
                  bool multiple, long id, long style);
    /// With a new empty model of its own, deleted with the view.
    UI_StringView(UI_VisualObject* parent, const UI_Rectangle& r, bool multiple, long id,
                  long style);
    ~UI_StringView() override;

    const char* ClassName() const override { return "UI_StringView"; }

    void Hide() override;
    void Show() override;
    CLASS WindowClass() override;
    bool CreateWindow() override;
    bool ModelChanged() override;
    void CompleteCreation() override;

    /// Index of the first visible string; -1 while there is no list box.
    virtual long TopIndex(); // 67
    /// Not implemented: reports so and returns 0.
    virtual long VisibleCount(); // 68
    /// Scrolls the list box so that string i is the first visible one.
    virtual void SetTopIndex(long i); // 69
    /// Sets the selection model from the list box's selection.
    virtual void ReadSelection() = 0; // 70
    /// Shows the model's string i again; false when i is out of range.
    virtual bool ItemChanged(long i); // 71
    /// Selects in the list box what the selection model holds, dropping indices out of range.
    virtual bool ShowSelection() = 0; // 72

    /// The model shown; null once the model has been destroyed.
    UI_StringViewModel* StringModel() const { return static_cast<UI_StringViewModel*>(model); }
    /// Whether several strings may be selected.
    bool IsMultiple() const { return multiple; }

protected:
    /// The list box's selected indices, smallest first.
    void QuerySelected(CL_IntegerSet& into);
    /// Empties the list box and inserts every string of the model again.
    void Refill();
    /// The model's one-row change applied to the list box, which is then left as a refill
    // leaves it; false when the change is not one row or the list box is not one row behind.
    bool FollowOneRow(UI_StringViewModel& m);

    bool multiple;

private:
    friend class UI_StringViewModel;
    void ModelGone();
};

/// A view with at most one selected string.
class UI_ExOrStringView : public UI_StringView {
public:
    /// Over a model owned by somebody else; nothing selected.
    UI_ExOrStringView(UI_VisualObject* parent, UI_StringViewModel* model, const UI_Rectangle& r,
                      long id);
    /// With a new empty model of its own; nothing selected.
    UI_ExOrStringView(UI_VisualObject* parent, const UI_Rectangle& r, long id);
    ~UI_ExOrStringView() override;

    bool Activate() override;
    void ReadSelection() override;
    bool ShowSelection() override;

    /// Index of the selected string, -1 for none; assigning to it selects in the list box.
    CL_Integer& Selection() { return selection; }

private:
    CL_Integer selection;
};

/// A view with any number of selected strings.
class UI_OrStringView : public UI_StringView {
public:
    /// Over a model owned by somebody else; nothing selected.
    UI_OrStringView(UI_VisualObject* parent, UI_StringViewModel* model, const UI_Rectangle& r,
                    long id);
    /// With a new empty model of its own; nothing selected.
    UI_OrStringView(UI_VisualObject* parent, const UI_Rectangle& r, long id);
    ~UI_OrStringView() override;

    bool Activate() override;
    void ReadSelection() override;
    bool ShowSelection() override;

    /// Indices of the selected strings; assigning to it selects in the list box.
    CL_IntegerSet& Selection() { return selection; }

private:
    CL_IntegerSet selection;
};

/// Children-table maker of single-selection views (type 5), each with a model of its own.
UI_VisualObject* UI_MakeExOrStringView(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                       const UI_ChildRecord& record);
/// Children-table maker of multiple-selection views (type 6), each with a model of its own.
UI_VisualObject* UI_MakeOrStringView(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                     const UI_ChildRecord& record);

#endif
