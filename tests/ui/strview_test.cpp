// String views: two views over one model follow every change of the sequence and of single
// strings, the element bindings keep their indices through insertions, removals and sorting,
// selections travel both ways (pointer clicks into the selection model, assignments into the
// list box), selections outside the model are cut, children tables make views with models of
// their own, and a view outliving its model stays safe.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "tests/ui/event_probe.h"
#include "tests/ui/ui_fixture.h"
#include "ui/composite.h"
#include "ui/strview.h"

namespace {

typedef std::vector<std::string> Strings;
typedef std::vector<long> Indices;

// The nullptr ends the list. Five, below, holds the same five strings in the same order, so the
// list boxes of views built over Cities are compared against Five.
const char* const Cities[] = {"Chicago", "New York", "Atlanta", "Bangalore", "Beijing", nullptr};

class StringViewTest : public UiTest {
protected:
    // Clears the probe log so that each test counts only the events it causes itself.
    void SetUp() override {
        UiTest::SetUp();
        ProbeLog::Get().Clear();
    }

    // A main window with a single-selection view (id 200) and a multiple-selection view
    // (id 201) over one model.
    void Build(const char* const* strings = Cities) {
        // Both views share this one model, which is why one change to the model has to reach two
        // list boxes.
        model = new UI_StringViewModel(strings, -1);
        main = new ProbeComposite(nullptr, UI_Rectangle(40, 40, 400, 300), 1, "main");
        app->SetMainWindow(main);
        left = new UI_ExOrStringView(main, model, UI_Rectangle(10, 10, 150, 200), 200);
        right = new UI_OrStringView(main, model, UI_Rectangle(200, 10, 150, 200), 201);
        // The list boxes exist only after the queue is pumped, so the handles are checked only
        // after this call.
        Pump();
        ASSERT_NE(left->Handle(), 0u);
        ASSERT_NE(right->Handle(), 0u);
    }

    void TearDown() override {
        // The windows go first: the model outlives its views, as in a program.
        delete app;
        app = nullptr;
        // A test that deletes the model itself sets it to nullptr, and deleting nullptr does
        // nothing.
        delete model;
        model = nullptr;
        UiTest::TearDown();
    }

    static Strings Items(UI_VisualObject* v) { return ListBoxItems(v->Handle()); }
    // Walks LM_QUERYSELECTION from LIT_FIRST, asking each time for the next selected index after
    // the previous one. The s <= previous test ends the walk when an index repeats. For example,
    // with a single selection at 1, the first query gives 1, the second gives 1 again, and the
    // result is {1}.
    static Indices Shown(UI_VisualObject* v) {
        Indices out;
        LONG previous = LIT_FIRST;
        for (;;) {
            const LONG s =
                LONGFROMMP(WinSendMsg(v->Handle(), LM_QUERYSELECTION, MPFROMLONG(previous), 0));
            if (s == LIT_NONE || s <= previous)
                return out;
            out.push_back(s);
            previous = s;
        }
    }
    // Lists the set's members in rank order, so that whole sets can be compared with one
    // EXPECT_EQ.
    static Indices Members(const CL_IntegerSet& s) {
        Indices out;
        for (long k = 0; k < s.Size(); k++)
            out.push_back(s.ElementAtRank(k));
        return out;
    }
    Strings ModelStrings() const {
        Strings out;
        for (long i = 0; i < model->Length(); i++)
            out.push_back((*model)[i].Text());
        return out;
    }

    // The row from the top at which item k of a view's list box is clicked: found once by
    // clicking down a bare list box of the same size and font until the selection moves on.
    LONG RowY(long k) {
        // A rowHeight of 0 means the layout has not been measured yet, so the first click in a
        // test pays for the calibration.
        if (rowHeight == 0)
            Calibrate();
        // firstBoundary is the first y that selects item 1, so item k starts (k - 1) rows below
        // it. With firstBoundary 18 and rowHeight 16, item 3 is clicked at 18 + 32 + 8 = 58. Item
        // 0 is clicked at 18 - 16 + 8 = 10, half a row above the boundary.
        return firstBoundary + static_cast<LONG>(k - 1) * rowHeight + rowHeight / 2;
    }
    void Calibrate() {
        // The probe has no model and sits below the real views, so clicking it disturbs neither
        // the shared model nor the views' selections.
        auto* probe = new UI_ExOrStringView(main, UI_Rectangle(10, 220, 150, 60), 299);
        Pump();
        // The three items are put straight into the list box, bypassing any model.
        for (const char* s : {"a", "b", "c"})
            WinSendMsg(probe->Handle(), LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(s));
        LONG boundaries[2] = {0, 0};
        long seen = 0;
        // Steps down one pixel at a time. The first y that selects item 1 is the top of row 1, and
        // the first y that selects item 2 is the top of row 2. The loop stops once both are seen
        // or at the probe's 60-pixel height.
        for (LONG y = 0; y < 60 && seen < 2; y++) {
            ClickRow(probe, y);
            const long s = LONGFROMMP(
                WinSendMsg(probe->Handle(), LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), 0));
            if (s == seen + 1)
                boundaries[seen++] = y;
        }
        ASSERT_EQ(seen, 2);
        firstBoundary = boundaries[0];
        rowHeight = boundaries[1] - boundaries[0];
        // A row of 4 pixels or less would mean the clicks did not land where rows are.
        ASSERT_GT(rowHeight, 4);
        app->DestroyView(probe);
        Pump();
        // The calibration clicks produce commands of their own, and clearing the log keeps them
        // out of tests that look for the last command.
        ProbeLog::Get().Clear();
    }
    void ClickRow(UI_VisualObject* v, LONG y) {
        // Far enough apart in time never to make a double click.
        PlxAdvanceClock(1000);
        // x = 20 lies inside every list box here, since all of them are at least 150 wide.
        Click(v->Handle(), 20, y);
    }
    void ClickItem(UI_VisualObject* v, long k) { ClickRow(v, RowY(k)); }

    UI_StringViewModel* model = nullptr;
    ProbeComposite* main = nullptr;
    UI_ExOrStringView* left = nullptr;
    UI_OrStringView* right = nullptr;
    // Both stay 0 until Calibrate has measured them.
    LONG firstBoundary = 0;
    LONG rowHeight = 0;
};

const Strings Five = {"Chicago", "New York", "Atlanta", "Bangalore", "Beijing"};

} // namespace

TEST_F(StringViewTest, BothViewsShowTheModelWithTheirOwnStyles) {
    Build();
    EXPECT_EQ(Items(left), Five);
    EXPECT_EQ(Items(right), Five);
    EXPECT_STREQ(left->ClassName(), "UI_StringView");
    EXPECT_STREQ(right->ClassName(), "UI_StringView");
    EXPECT_STREQ(model->ClassName(), "CL_StringSequence");
    EXPECT_EQ(model->Views().Size(), 2);
    // The high word of the list box's window style holds only WS_VISIBLE, while Style() reports
    // the LS_ flags as well.
    EXPECT_EQ(WinQueryWindowULong(left->Handle(), QWL_STYLE) & 0xFFFF0000u, WS_VISIBLE);
    EXPECT_EQ(left->Style(), WS_VISIBLE | LS_HORZSCROLL);
    EXPECT_EQ(right->Style(), WS_VISIBLE | LS_HORZSCROLL | LS_MULTIPLESEL | LS_EXTENDEDSEL);
    // A Value of -1 means that the single-selection view has nothing selected.
    EXPECT_EQ(left->Selection().Value(), -1);
    EXPECT_EQ(right->Selection().Size(), 0);
    EXPECT_TRUE(Shown(left).empty());
}

TEST_F(StringViewTest, AppendingRefillsBothViewsAndResetsBothSelections) {
    Build();
    left->Selection() = 1;
    // CL_IntegerSet(0, 2) holds 0, 1 and 2, as the next check shows.
    right->Selection() = CL_IntegerSet(0, 2);
    EXPECT_EQ(Shown(left), (Indices{1}));
    EXPECT_EQ(Shown(right), (Indices{0, 1, 2}));

    // Appending drops both selections, whereas assigning one string, in the next test, keeps them.
    model->Add("Zurich");
    Strings six = Five;
    six.push_back("Zurich");
    EXPECT_EQ(Items(left), six);
    EXPECT_EQ(Items(right), six);
    EXPECT_EQ(left->Selection().Value(), -1);
    EXPECT_EQ(right->Selection().Size(), 0);
    EXPECT_TRUE(Shown(left).empty());
    EXPECT_TRUE(Shown(right).empty());
}

TEST_F(StringViewTest, AssigningOneStringReplacesThatLineAndKeepsTheSelections) {
    Build();
    left->Selection() = 2;
    right->Selection() = CL_IntegerSet(1, 3);
    (*model)[2] = "Athens";
    Strings expected = Five;
    expected[2] = "Athens";
    EXPECT_EQ(Items(left), expected);
    EXPECT_EQ(Items(right), expected);
    EXPECT_EQ(left->Selection().Value(), 2);
    EXPECT_EQ(Shown(left), (Indices{2}));
    EXPECT_EQ(Members(right->Selection()), (Indices{1, 2, 3}));
    EXPECT_EQ(Shown(right), (Indices{1, 2, 3}));
}

// After each change of the sequence, every element's binding must carry its present index:
// assigning to string i changes line i of the views and nothing else.
TEST_F(StringViewTest, ElementBindingsFollowTheirIndicesThroughEveryChange) {
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    struct Case {
        const char* name;
        void (*change)(UI_StringViewModel& m);
    };
    const Case cases[] = {
        {"append", [](UI_StringViewModel& m) { m.Add("Zurich"); }},
        {"insert at front", [](UI_StringViewModel& m) { m.Insert("Amsterdam", -1); }},
        {"insert in the middle", [](UI_StringViewModel& m) { m.Insert("Bonn", 1); }},
        {"remove first", [](UI_StringViewModel& m) { m.Remove(0); }},
        {"remove middle", [](UI_StringViewModel& m) { m.Remove(2); }},
        {"sort", [](UI_StringViewModel& m) { m.Sort(); }},
        {"remove then append (a freed string's place reused)",
         [](UI_StringViewModel& m) {
             // Index 4 is the last of the five cities.
             m.Remove(4);
             m.Add("Vienna");
         }},
        {"empty then refill",
         [](UI_StringViewModel& m) {
             m.Clear();
             m.Add("Rio");
             m.Add("Paris");
         }},
    };
    // Each case builds a fresh window and model. The fixture's TearDown runs only once, after the
    // whole test, so each pass tears down and sets up by hand at its end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        c.change(*model);
        ASSERT_EQ(Items(left), ModelStrings());
        for (long i = 0; i < model->Length(); i++) {
            // Every index gets a distinct text, so an assignment landing on the wrong line makes
            // Items differ from ModelStrings.
            const std::string text = "changed " + std::to_string(i);
            (*model)[i] = text.c_str();
            EXPECT_EQ(Items(left), ModelStrings()) << "after assigning to " << i;
            EXPECT_EQ(Items(right), ModelStrings()) << "after assigning to " << i;
        }
        delete app;
        app = nullptr;
        delete model;
        model = nullptr;
        UiTest::TearDown();
        UiTest::SetUp();
    }
}

TEST_F(StringViewTest, RemovingTheSelectedLastStringClearsTheSingleSelection) {
    Build();
    // The selection comes from a pointer click, not from an assignment.
    ClickItem(left, 4);
    ASSERT_EQ(left->Selection().Value(), 4);
    model->RemoveLast();
    EXPECT_EQ(left->Selection().Value(), -1);
    EXPECT_TRUE(Shown(left).empty());
    EXPECT_EQ(Items(left).size(), 4u);
}

TEST_F(StringViewTest, SelectionsOutsideTheModelAreCutWhenShown) {
    const char* const abc[] = {"a", "b", "c", nullptr};
    Build(abc);
    left->Selection() = 1;
    // An index outside the three strings gives -1; the 1 assigned before is not kept.
    left->Selection() = 5;
    EXPECT_EQ(left->Selection().Value(), -1);
    EXPECT_TRUE(Shown(left).empty());
    left->Selection() = -3;
    EXPECT_EQ(left->Selection().Value(), -1);

    // The set {-1, 1, 7} is assigned, and only 1 lies inside the model.
    CL_IntegerSet wanted;
    wanted.Add(-1);
    wanted.Add(1);
    wanted.Add(7);
    right->Selection() = wanted;
    EXPECT_EQ(Members(right->Selection()), (Indices{1}));
    EXPECT_EQ(Shown(right), (Indices{1}));
}

TEST_F(StringViewTest, ClicksReachTheSelectionModelAndTheParentWindow) {
    Build();
    ClickItem(left, 3);
    EXPECT_EQ(left->Selection().Value(), 3);
    // The parent logs the command under "main.child", with the view's class name as its origin.
    const EventRecord* e = ProbeLog::Get().Last("main.child", UIE_Command);
    ASSERT_NE(e, nullptr) << "the command goes on to the parent window";
    EXPECT_EQ(e->origin, "UI_StringView");
    ClickItem(left, 1);
    EXPECT_EQ(left->Selection().Value(), 1);

    // Each click on the multiple-selection view adds to its selection, so three clicks leave three
    // members.
    for (long k : {1, 2, 3})
        ClickItem(right, k);
    EXPECT_EQ(Members(right->Selection()), (Indices{1, 2, 3}));
    EXPECT_EQ(left->Selection().Value(), 1) << "the other view's selection is its own";

    CL_IntegerSet wanted;
    wanted.Add(0);
    wanted.Add(2);
    right->Selection() = wanted;
    EXPECT_EQ(Shown(right), (Indices{0, 2}));
    EXPECT_EQ(Members(right->Selection()), (Indices{0, 2}));
}

TEST_F(StringViewTest, ProgramSelectionAssignmentsDoNotCountAsUserCommands) {
    Build();
    // Build's own pumping can log events, so the log is cleared again here.
    ProbeLog::Get().Clear();
    left->Selection() = 2;
    right->Selection() = CL_IntegerSet(0, 1);
    Pump();
    EXPECT_EQ(ProbeLog::Get().Count("main.child", UIE_Command), 0);
}

TEST_F(StringViewTest, ChildrenTablesMakeViewsWithModelsOfTheirOwn) {
    // Each record gives the kind, the child id, the rectangle, a flag and the text. The table ends
    // with UI_ChildEnd.
    const UI_ChildRecord table[] = {
        {UI_ChildSingleSelectView, 5, 10, 10, 120, 100, 1, "ignored", nullptr},
        {UI_ChildMultipleSelectView, 6, 140, 10, 120, 100, 1, nullptr, nullptr},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    };
    auto* window =
        new UI_CompositeVObject(nullptr, table, false, UI_Rectangle(40, 40, 300, 200), 1);
    app->SetMainWindow(window);
    Pump();
    auto* single = dynamic_cast<UI_ExOrStringView*>(window->ChildWithId(5));
    auto* multiple = dynamic_cast<UI_OrStringView*>(window->ChildWithId(6));
    ASSERT_NE(single, nullptr);
    ASSERT_NE(multiple, nullptr);
    EXPECT_TRUE(single->OwnsModel());
    EXPECT_TRUE(multiple->OwnsModel());
    EXPECT_NE(single->Model(), multiple->Model());
    EXPECT_TRUE(Items(single).empty()) << "string views take no text from the table";
    // The composite's model maps child ids to the models of its children.
    auto* map = static_cast<CL_IntPtrMap*>(window->Model());
    EXPECT_EQ((*map)[5], single->Model());

    single->StringModel()->Add("one");
    single->StringModel()->Add("two");
    EXPECT_EQ(Items(single), (Strings{"one", "two"}));
    // The two views made from the table do not share a model.
    EXPECT_TRUE(Items(multiple).empty());
}

TEST_F(StringViewTest, AViewOutlivingItsModelShowsNothingAndStaysSafe) {
    Build();
    left->Selection() = 1;
    delete model;
    model = nullptr;
    // Deleting the model sets the view's Model() back to nullptr.
    EXPECT_EQ(left->Model(), nullptr);
    EXPECT_TRUE(Items(left).empty());
    EXPECT_TRUE(Items(right).empty());
    // With no model, every assignment to the selection is dropped.
    left->Selection() = 2;
    EXPECT_EQ(left->Selection().Value(), -1);
    right->Selection() = CL_IntegerSet(0, 1);
    EXPECT_EQ(right->Selection().Size(), 0);
    // RowY is never called here, so no calibration probe is built over the dead model.
    ClickRow(left, 5);
    EXPECT_EQ(left->Selection().Value(), -1);
}

TEST_F(StringViewTest, TopIndexAndTheOperationNotProvided) {
    model = new UI_StringViewModel(Cities, -1);
    main = new ProbeComposite(nullptr, UI_Rectangle(40, 40, 400, 300), 1, "main");
    app->SetMainWindow(main);
    auto* view = new UI_ExOrStringView(main, model, UI_Rectangle(10, 10, 150, 40), 200);
    // The window is not created until the next Pump, so there is no list box yet.
    EXPECT_EQ(view->TopIndex(), -1) << "no list box yet";
    view->SetTopIndex(2);
    Pump();
    // The request for 2 made before the list box existed is not kept.
    EXPECT_EQ(view->TopIndex(), 0);
    view->SetTopIndex(3);
    EXPECT_EQ(view->TopIndex(), 3);
    view->SetTopIndex(-1);
    // -1 leaves the top index unchanged.
    EXPECT_EQ(view->TopIndex(), 3);

    Warnings().clear();
    // VisibleCount returns 0 and logs exactly one warning, which names both the class and the
    // method.
    EXPECT_EQ(view->VisibleCount(), 0);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("UI_StringView"), std::string::npos) << Warnings()[0];
    EXPECT_NE(Warnings()[0].find("VisibleCount"), std::string::npos) << Warnings()[0];
}
