// One-row changes of a string-view model: the list-box messages each view receives for each
// kind of change (one row for one string inserted, removed or modified, a refill for the rest),
// a view that missed a change while others were being told is refilled, and the pictures after
// each kind of change equal the pictures of views filled afresh with the same strings.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/binding.h"
#include "platform/testing.h"
#include "tests/ui/ui_fixture.h"
#include "ui/composite.h"
#include "ui/strview.h"

namespace {

typedef std::vector<std::string> Strings;

const char* const Cities[] = {"Chicago", "New York", "Atlanta", "Bangalore", "Beijing", nullptr};

// The item messages a list box receives, as text, through a window procedure put in front of
// the view's own.
struct ItemLog {
    HWND box = 0;
    PFNWP old = nullptr;
    Strings lines;
};
ItemLog logs[2];

MRESULT Record(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ItemLog& log = h == logs[0].box ? logs[0] : logs[1];
    const long i = LONGFROMMP(mp1);
    switch (msg) {
    case LM_INSERTITEM:
        log.lines.push_back("insert " + std::to_string(i) + " " + PVOIDFROMMP<const char>(mp2));
        break;
    case LM_INSERTMULTITEMS: {
        // Logged as the single inserts it stands for.
        const auto* info = PVOIDFROMMP<const LBOXINFO>(mp1);
        const auto* texts = PVOIDFROMMP<const char* const>(mp2);
        for (ULONG k = 0; k < info->ulItemCount; k++) {
            const long at = info->lItemIndex < 0 ? -1 : info->lItemIndex + static_cast<long>(k);
            log.lines.push_back("insert " + std::to_string(at) + " " + texts[k]);
        }
        break;
    }
    case LM_DELETEITEM:
        log.lines.push_back("delete " + std::to_string(i));
        break;
    case LM_DELETEALL:
        log.lines.push_back("delete all");
        break;
    case LM_SETITEMTEXT:
        log.lines.push_back("set " + std::to_string(i) + " " + PVOIDFROMMP<const char>(mp2));
        break;
    default:
        break;
    }
    return log.old(h, msg, mp1, mp2);
}

// What a refill with these strings sends.
Strings Refill(const Strings& strings) {
    Strings out{"delete all"};
    for (const std::string& s : strings)
        out.push_back("insert -1 " + s);
    return out;
}

class StringViewRowsTest : public UiTest {
protected:
    void TearDown() override {
        delete app;
        app = nullptr;
        delete model;
        model = nullptr;
        delete fresh;
        fresh = nullptr;
        UiTest::TearDown();
    }

    void Build(const char* const* strings) {
        model = new UI_StringViewModel(strings, -1);
        main = new UI_CompositeVObject(nullptr, UI_Rectangle(20, 20, 700, 520), 1);
        app->SetMainWindow(main);
        left = new UI_ExOrStringView(main, model, UI_Rectangle(10, 10, 150, 200), 200);
        right = new UI_OrStringView(main, model, UI_Rectangle(170, 10, 150, 200), 201);
        Pump();
        ASSERT_NE(left->Handle(), 0u);
        ASSERT_NE(right->Handle(), 0u);
    }

    void StartLogging() {
        const HWND boxes[2] = {left->Handle(), right->Handle()};
        for (int k = 0; k < 2; k++) {
            logs[k] = ItemLog{boxes[k], nullptr, {}};
            logs[k].old = WinSubclassWindow(boxes[k], Record);
        }
    }

    Strings ModelStrings() const {
        Strings out;
        for (long i = 0; i < model->Length(); i++)
            out.push_back((*model)[i].Text());
        return out;
    }
    static Strings Items(UI_VisualObject* v) { return ListBoxItems(v->Handle()); }
    static kova::pm::display::Picture Picture(UI_VisualObject* v) {
        kova::pm::display::Picture p;
        EXPECT_TRUE(PlxCaptureWindow(v->Handle(), &p));
        return p;
    }

    UI_StringViewModel* model = nullptr;
    UI_StringViewModel* fresh = nullptr;
    UI_CompositeVObject* main = nullptr;
    UI_ExOrStringView* left = nullptr;
    UI_OrStringView* right = nullptr;
};

// A client that appends "Nested" to the model the first time it runs, in the middle of the
// notification that runs it.
struct Appender {
    UI_StringViewModel* model;
    bool done = false;
    bool Run() {
        if (!done) {
            done = true;
            model->Add("Nested");
        }
        return true;
    }
};

struct Change {
    const char* name;
    void (*change)(UI_StringViewModel& m);
};

} // namespace

TEST_F(StringViewRowsTest, EachKindOfChangeReachesBothListBoxesAsOneRowOrAsARefill) {
    struct Case {
        Change change;
        // The messages both list boxes get; empty: a refill with the model's strings.
        Strings expected;
    };
    const Case cases[] = {
        {{"append", [](UI_StringViewModel& m) { m.Add("Zurich"); }}, {"insert 5 Zurich"}},
        {{"insert at the front", [](UI_StringViewModel& m) { m.Insert("Amsterdam", -1); }},
         {"insert 0 Amsterdam"}},
        {{"insert in the middle", [](UI_StringViewModel& m) { m.Insert("Bonn", 1); }},
         {"insert 2 Bonn"}},
        {{"insert in order", [](UI_StringViewModel& m) { m.InsertInOrder("Dallas"); }},
         {"insert 1 Dallas"}},
        {{"remove the first", [](UI_StringViewModel& m) { m.RemoveFirst(); }}, {"delete 0"}},
        {{"remove one in the middle", [](UI_StringViewModel& m) { m.Remove(2); }}, {"delete 2"}},
        {{"remove the last", [](UI_StringViewModel& m) { m.RemoveLast(); }}, {"delete 4"}},
        {{"modify one", [](UI_StringViewModel& m) { m[3] = "Berlin"; }}, {"set 3 Berlin"}},
        {{"sort", [](UI_StringViewModel& m) { m.Sort(); }}, {}},
        {{"make empty", [](UI_StringViewModel& m) { m.Clear(); }}, {}},
        {{"assignment",
          [](UI_StringViewModel& m) {
              const char* const two[] = {"Oslo", "Lima"};
              m = CL_StringSequence(two, 2);
          }},
         {}},
        {{"remove several", [](UI_StringViewModel& m) { m.Remove(CL_IntegerSet(1, 2)); }}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change.name);
        Build(Cities);
        StartLogging();
        c.change.change(*model);
        const Strings expected = c.expected.empty() ? Refill(ModelStrings()) : c.expected;
        EXPECT_EQ(logs[0].lines, expected);
        EXPECT_EQ(logs[1].lines, expected);
        EXPECT_EQ(Items(left), ModelStrings());
        EXPECT_EQ(Items(right), ModelStrings());
        TearDown();
        SetUp();
    }
}

// A client of one view's selection changes the model again while the views are being told of
// an Append: the view told later has missed a change and must be refilled, not given one row.
TEST_F(StringViewRowsTest, AViewThatMissedAChangeIsRefilled) {
    Build(Cities);
    Appender appender{model};
    left->Selection() = 1;
    right->Selection() = CL_IntegerSet(0, 1);
    left->Selection().AddClient(CL_Binding0<Appender>(&appender, &Appender::Run));
    right->Selection().AddClient(CL_Binding0<Appender>(&appender, &Appender::Run));
    model->Add("Zurich");
    ASSERT_TRUE(appender.done);
    EXPECT_EQ(ModelStrings().size(), 7u);
    EXPECT_EQ(Items(left), ModelStrings());
    EXPECT_EQ(Items(right), ModelStrings());
    // The element bindings followed both changes: the nested string is string 6.
    (*model)[6] = "Changed";
    EXPECT_EQ(Items(left)[6], "Changed");
    EXPECT_EQ(Items(right)[6], "Changed");
    left->Selection().RemoveClient(CL_Binding0<Appender>(&appender, &Appender::Run));
    right->Selection().RemoveClient(CL_Binding0<Appender>(&appender, &Appender::Run));
}

// Many strings inserted and removed in front of others, more than the model logs before it
// numbers its strings again: a modified string still reaches its own row in both views, and the
// rows follow each insert and remove as one row.
TEST_F(StringViewRowsTest, AfterManyMovesAModifiedStringReachesItsOwnRow) {
    Build(Cities);
    Strings mirror = ModelStrings();
    for (int round = 0; round < 700; round++) {
        const std::string text = "Town " + std::to_string(round);
        switch (round % 4) {
        case 0:
            model->Insert(text.c_str(), -1);
            mirror.insert(mirror.begin(), text);
            break;
        case 1:
            model->Insert(text.c_str(), 2);
            mirror.insert(mirror.begin() + 3, text);
            break;
        case 2:
            model->Remove(1);
            mirror.erase(mirror.begin() + 1);
            break;
        default:
            model->InsertInOrder(text.c_str());
            // Before the first string not less than it, in an unsorted sequence too.
            mirror.insert(std::find_if(mirror.begin(), mirror.end(),
                                       [&](const std::string& e) { return !(e < text); }),
                          text);
            break;
        }
        if (round % 50 == 0 || round > 690) {
            const long at = static_cast<long>(mirror.size()) / 3 + round % 7;
            const std::string now = "Changed " + std::to_string(round);
            (*model)[at] = now.c_str();
            mirror[static_cast<size_t>(at)] = now;
            ASSERT_EQ(Items(left), mirror) << "round " << round;
            ASSERT_EQ(Items(right), mirror) << "round " << round;
        }
    }
    // The originals, moved far from where they were bound, still report their own rows.
    StartLogging();
    const long last = static_cast<long>(mirror.size()) - 1;
    (*model)[last] = "The last";
    EXPECT_EQ(logs[0].lines, Strings{"set " + std::to_string(last) + " The last"});
    EXPECT_EQ(logs[1].lines, Strings{"set " + std::to_string(last) + " The last"});
    model->Sort();
    (*model)[0] = "Aachen";
    EXPECT_EQ(logs[0].lines.back(), "set 0 Aachen");
    EXPECT_EQ(Items(right), ModelStrings());
}

// Both views scrolled and with selections before the change; afterwards each looks exactly like
// a view of the same size made afresh over the same strings, with the selection and the top
// string the change leaves (only a modified string keeps them).
TEST_F(StringViewRowsTest, PicturesAfterEachChangeEqualThoseOfViewsFilledAfresh) {
    struct Case {
        Change change;
        bool keepsViewState;
    };
    const Case cases[] = {
        {{"append", [](UI_StringViewModel& m) { m.Add("Appended row"); }}, false},
        {{"insert at the front", [](UI_StringViewModel& m) { m.Insert("First row", -1); }}, false},
        {{"remove one", [](UI_StringViewModel& m) { m.Remove(6); }}, false},
        {{"remove the last", [](UI_StringViewModel& m) { m.RemoveLast(); }}, false},
        {{"modify one", [](UI_StringViewModel& m) { m[7] = "A much longer row than the rest"; }},
         true},
        {{"sort", [](UI_StringViewModel& m) { m.Sort(); }}, false},
    };
    std::vector<std::string> texts;
    std::vector<const char*> rows;
    for (int i = 0; i < 30; i++)
        texts.push_back("Row " + std::to_string((i * 7) % 30));
    for (const std::string& t : texts)
        rows.push_back(t.c_str());
    rows.push_back(nullptr);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.change.name);
        Build(rows.data());
        left->Selection() = 8;
        CL_IntegerSet some;
        some.Add(6);
        some.Add(9);
        right->Selection() = some;
        left->SetTopIndex(5);
        right->SetTopIndex(4);
        Pump();
        c.change.change(*model);
        Pump();
        if (!c.keepsViewState) {
            EXPECT_EQ(left->TopIndex(), 0);
            EXPECT_EQ(right->TopIndex(), 0);
            EXPECT_EQ(left->Selection().Value(), -1);
            EXPECT_EQ(right->Selection().Size(), 0);
        }

        std::vector<const char*> now;
        for (long i = 0; i < model->Length(); i++)
            now.push_back((*model)[i].Text());
        fresh = new UI_StringViewModel(now.data(), static_cast<long>(now.size()));
        auto* freshLeft = new UI_ExOrStringView(main, fresh, UI_Rectangle(340, 10, 150, 200), 300);
        auto* freshRight = new UI_OrStringView(main, fresh, UI_Rectangle(510, 10, 150, 200), 301);
        Pump();
        freshLeft->Selection() = left->Selection().Value();
        freshRight->Selection() = right->Selection();
        freshLeft->SetTopIndex(left->TopIndex());
        freshRight->SetTopIndex(right->TopIndex());
        Pump();

        // The changed view holds the focus, so its cursor shows; the fresh one gets it in turn.
        ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), left->Handle());
        const auto a = Picture(left);
        WinSetFocus(HWND_DESKTOP, freshLeft->Handle());
        Pump();
        const auto b = Picture(freshLeft);
        EXPECT_TRUE(a.width == b.width && a.height == b.height && a.pixels == b.pixels);
        const auto x = Picture(right), y = Picture(freshRight);
        EXPECT_TRUE(x.width == y.width && x.height == y.height && x.pixels == y.pixels);
        TearDown();
        SetUp();
    }
}

// A sort leaves every string its binding: afterwards each string assigned to reaches its own
// row in both views exactly once (one binding per string), also after rows moved in front of
// it, after the log of moves was folded, after a change that kept the strings but not their
// places, and when a view's client changed the model while the views were told of the sort.
TEST_F(StringViewRowsTest, AfterASortEachStringReachesItsOwnRowOnce) {
    std::vector<std::string> texts;
    std::vector<const char*> rows;
    for (int i = 0; i < 300; i++)
        texts.push_back("Town " + std::to_string((i * 113) % 300 + 1000));
    for (const std::string& t : texts)
        rows.push_back(t.c_str());
    rows.push_back(nullptr);
    Build(rows.data());
    int serial = 0;
    // Assigns to string i (through the model, as a program does) and checks the messages.
    const auto modify = [&](long i) {
        const std::string now = "Changed " + std::to_string(serial++);
        logs[0].lines.clear();
        logs[1].lines.clear();
        (*model)[i] = now.c_str();
        const Strings expected{"set " + std::to_string(i) + " " + now};
        EXPECT_EQ(logs[0].lines, expected) << "string " << i;
        EXPECT_EQ(logs[1].lines, expected) << "string " << i;
    };
    const auto modifySome = [&](const char* when) {
        SCOPED_TRACE(when);
        const long n = model->Length();
        for (long i : {0L, 1L, n / 3, n / 2, n - 2, n - 1})
            modify(i);
        EXPECT_EQ(Items(left), ModelStrings());
        EXPECT_EQ(Items(right), ModelStrings());
    };
    StartLogging();

    model->Sort();
    Strings sorted = ModelStrings();
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    modifySome("after a sort");

    model->Sort();
    model->Insert("Aa", -1);
    model->Remove(150);
    model->Insert("Mm", 40);
    modifySome("after a sort and moves in front");

    model->Sort();
    for (int k = 0; k < 400; k++) // more moves than the model logs before numbering again
        model->Insert("Front", -1);
    for (int k = 0; k < 400; k++)
        model->Remove(0);
    modifySome("after a sort and a folded log");

    model->Sort();
    CL_IntegerSet gone;
    gone.Add(3);
    gone.Add(100);
    model->Remove(gone); // the same strings, most at new places
    modifySome("after a sort and a removal of several");

    Appender appender{model};
    left->Selection() = 1; // the refill's reset of the selection runs the client below
    left->Selection().AddClient(CL_Binding0<Appender>(&appender, &Appender::Run));
    (*model)[5] = "A";
    model->Sort();
    left->Selection().RemoveClient(CL_Binding0<Appender>(&appender, &Appender::Run));
    ASSERT_TRUE(appender.done);
    EXPECT_EQ(ModelStrings().back(), "Nested");
    modifySome("after a sort told while a client appended");
}
