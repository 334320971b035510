/*
 * Checks CL_ClientSet, the set of binding copies an object calls back, and the CL_Object client
 * calls built on it. Client writes each run to a shared log. Through its pointer fields it can
 * remove or add a binding, delete an object, or start a nested notification while a walk is under
 * way, so the tests can see what the walk does after each of these. The fixture gives three
 * clients sharing one log, a plain subject passed to the walks, and an empty set. The memory tests
 * compare CurrentMemoryUsage readings to see what the binding copies take and give back.
 */
#include "base/clntset.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/binding.h"
#include "base/memory.h"

namespace {

// Logs the order in which its methods run; can answer false, and can change the client set
// that is running it.
class Client : public CL_Object {
public:
    Client(std::vector<std::string>& log, std::string tag) : log(&log), tag(std::move(tag)) {}
    // Each action runs only when its pointer is set, in the order remove, add, delete, notify. The
    // delete and the nested notify first clear their pointer through std::exchange, so the deleted
    // object's pointer ends up null and a nested walk does not start yet another one.
    bool Run() {
        log->push_back(tag);
        if (dropFrom != nullptr)
            dropFrom->Remove(CL_Binding0<Client>(dropTarget, &Client::Run));
        if (addTo != nullptr)
            addTo->Add(CL_Binding0<Client>(addTarget, &Client::Run));
        if (destroy != nullptr)
            delete std::exchange(*destroy, nullptr);
        if (notifyAgain != nullptr)
            std::exchange(notifyAgain, nullptr)->NotifyClients();
        return answer;
    }
    // Same as Run but a different method. It shows that a Binding0 on the same target counts as
    // equal whatever its method.
    bool Other() { return Run(); }
    // Logs tag, bound value and the subject's class name, for example a:42:CL_Object.
    bool WithValue(CL_Object& subject, long value) {
        log->push_back(tag + ":" + std::to_string(value) + ":" + subject.ClassName());
        return answer;
    }

    std::vector<std::string>* log;
    std::string tag;
    // What Run and WithValue answer. False is a refusal to AllApprove and is ignored by InvokeAll.
    bool answer = true;
    CL_ClientSet* dropFrom = nullptr;
    Client* dropTarget = nullptr;
    CL_ClientSet* addTo = nullptr;
    Client* addTarget = nullptr;
    CL_Object** destroy = nullptr;
    CL_Object* notifyAgain = nullptr;
};

class ClientSetTest : public ::testing::Test {
protected:
    // Declared before the clients so that it exists when they take its address.
    std::vector<std::string> log;
    Client a{log, "a"}, b{log, "b"}, c{log, "c"};
    CL_Object subject;
    CL_ClientSet set;
};

TEST_F(ClientSetTest, DuplicatesByClassAndEqualityAreRefused) {
    EXPECT_TRUE(set.Add(CL_Binding0<Client>(&a, &Client::Run)));
    // Binding0 equality ignores the method, so Other on a counts as a copy of Run on a. A Binding2
    // is another class and is added. A second Binding2 on a with the same method differs only in
    // value and is refused, and Includes uses the same equality.
    EXPECT_FALSE(set.Add(CL_Binding0<Client>(&a, &Client::Other)));
    EXPECT_TRUE(set.Add(CL_Binding2<Client>(&a, &Client::WithValue, 1)));
    EXPECT_FALSE(set.Add(CL_Binding2<Client>(&a, &Client::WithValue, 2)));
    EXPECT_TRUE(set.Add(CL_Binding0<Client>(&b, &Client::Run)));
    EXPECT_EQ(set.Size(), 3);
    EXPECT_TRUE(set.Includes(CL_Binding0<Client>(&a, &Client::Other)));
    EXPECT_FALSE(set.Includes(CL_Binding0<Client>(&c, &Client::Run)));
}

TEST_F(ClientSetTest, BindingsOfTheSecondKindOnOneTargetDifferByMethod) {
    class Two : public CL_Object {
    public:
        bool M1(CL_Object&, long) { return true; }
        bool M2(CL_Object&, long) { return true; }
    } two;
    EXPECT_TRUE(set.Add(CL_Binding2<Two>(&two, &Two::M1)));
    // Unlike Binding0, two Binding2 copies on one target with different methods are distinct.
    EXPECT_TRUE(set.Add(CL_Binding2<Two>(&two, &Two::M2)));
    EXPECT_EQ(set.Size(), 2);
}

// The held copy is reached to give it a new value: the next walk passes that value, nothing
// is added or removed (no set client runs, the size stays), and an absent binding answers null.
TEST_F(ClientSetTest, AHeldBindingTakesANewValueInPlace) {
    std::vector<std::string> setLog;
    Client watcher(setLog, "watcher");
    set.AddClient(CL_Binding0<Client>(&watcher, &Client::Run));
    set.Add(CL_Binding2<Client>(&a, &Client::WithValue, 1));
    set.Add(CL_Binding0<Client>(&b, &Client::Run));

    // b has only a Binding0 in the set and c has nothing, so neither lookup finds a copy.
    EXPECT_EQ(set.Held(CL_Binding2<Client>(&b, &Client::WithValue)), nullptr);
    EXPECT_EQ(set.Held(CL_Binding0<Client>(&c, &Client::Run)), nullptr);
    // The probe's value 99 plays no part in the match, and the held copy keeps 1 until SetValue.
    CL_Binding* held = set.Held(CL_Binding2<Client>(&a, &Client::WithValue, 99));
    ASSERT_NE(held, nullptr);
    static_cast<CL_Binding2<Client>*>(held)->SetValue(42);
    EXPECT_EQ(set.Size(), 2);
    EXPECT_TRUE(setLog.empty());
    // The newest copy runs first, so b runs before a, and a shows the value set in place.
    set.InvokeAll(subject);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a:42:CL_Object"}));

    // Through the object's change protocol: only change clients are reached.
    CL_Object owner;
    // HeldClient looks only among change clients. The pre-change client added next is not found,
    // while the change client added after it is.
    EXPECT_EQ(owner.HeldClient(CL_Binding2<Client>(&a, &Client::WithValue)), nullptr);
    owner.AddPreChangeClient(CL_Binding2<Client>(&a, &Client::WithValue, 5));
    EXPECT_EQ(owner.HeldClient(CL_Binding2<Client>(&a, &Client::WithValue)), nullptr);
    owner.AddClient(CL_Binding2<Client>(&a, &Client::WithValue, 5));
    auto* own = static_cast<CL_Binding2<Client>*>(
        owner.HeldClient(CL_Binding2<Client>(&a, &Client::WithValue)));
    ASSERT_NE(own, nullptr);
    own->SetValue(6);
    log.clear();
    owner.NotifyClients();
    EXPECT_EQ(log, (std::vector<std::string>{"a:6:CL_Object"}));
}

TEST_F(ClientSetTest, InvokeAllRunsNewestFirstAndIgnoresAnswers) {
    a.answer = false;
    set.Add(CL_Binding0<Client>(&a, &Client::Run));
    set.Add(CL_Binding2<Client>(&b, &Client::WithValue, 7));
    set.Add(CL_Binding0<Client>(&c, &Client::Run));
    b.answer = false;
    // The walk goes newest first, and the false answers of a and b do not stop InvokeAll.
    set.InvokeAll(subject);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b:7:CL_Object", "a"}));
}

TEST_F(ClientSetTest, AllApproveStopsAtTheFirstRefusal) {
    // An empty set approves.
    EXPECT_TRUE(set.AllApprove(subject));
    set.Add(CL_Binding0<Client>(&a, &Client::Run));
    set.Add(CL_Binding0<Client>(&b, &Client::Run));
    set.Add(CL_Binding0<Client>(&c, &Client::Run));
    EXPECT_TRUE(set.AllApprove(subject));
    log.clear();
    b.answer = false;
    // AllApprove walks newest first and stops at b's refusal, so a never runs.
    EXPECT_FALSE(set.AllApprove(subject));
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
}

TEST_F(ClientSetTest, RemoveTakesOutAnEqualBindingAndTellsTheSetsOwnClients) {
    std::vector<std::string> setLog;
    Client watcher(setLog, "watcher");
    // watcher is a client of the set itself and is told when the set's content changes.
    set.AddClient(CL_Binding0<Client>(&watcher, &Client::Run));
    set.Add(CL_Binding0<Client>(&a, &Client::Run));

    // With no equal binding, Remove answers false, sends no notification and leaves the size
    // unchanged.
    EXPECT_FALSE(set.Remove(CL_Binding0<Client>(&b, &Client::Run)));
    EXPECT_TRUE(setLog.empty());
    EXPECT_EQ(set.Size(), 1);

    // Any binding of the same class on the same target removes it.
    EXPECT_TRUE(set.Remove(CL_Binding0<Client>(&a, &Client::Other)));
    EXPECT_EQ(setLog, std::vector<std::string>{"watcher"});
    EXPECT_EQ(set.Size(), 0);
    EXPECT_FALSE(set.Remove(CL_Binding0<Client>(&a, &Client::Run)));
}

TEST_F(ClientSetTest, DestroyingTheSetFreesItsCopiesButNotTheTargets) {
    // Reserved before the first reading, so logging during the walk needs no new allocation
    // between the two readings.
    log.reserve(16);
    const long used = CurrentMemoryUsage();
    {
        CL_ClientSet local;
        for (Client* t : {&a, &b, &c})
            local.Add(CL_Binding0<Client>(t, &Client::Run));
        local.Add(CL_Binding2<Client>(&a, &Client::WithValue, 3));
        local.InvokeAll(subject);
    }
    // Every copy is freed when the set goes out of scope. The four log entries (three runs and one
    // valued call) and the later a.Run show that the targets themselves were left alone.
    EXPECT_EQ(CurrentMemoryUsage(), used);
    EXPECT_EQ(log.size(), 4u);
    a.Run();
    EXPECT_EQ(log.back(), "a");
}

TEST_F(ClientSetTest, ABindingThatRemovesAnotherDuringTheWalkStopsItFromRunning) {
    set.Add(CL_Binding0<Client>(&a, &Client::Run));
    set.Add(CL_Binding0<Client>(&b, &Client::Run));
    set.Add(CL_Binding0<Client>(&c, &Client::Run));
    c.dropFrom = &set;
    c.dropTarget = &b;
    // c runs first and removes b before b's turn, so the walk skips b and goes on to a.
    set.InvokeAll(subject);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a"}));
}

TEST_F(ClientSetTest, ABindingThatRemovesItselfLetsTheOthersRunOnce) {
    set.Add(CL_Binding0<Client>(&a, &Client::Run));
    set.Add(CL_Binding0<Client>(&b, &Client::Run));
    set.Add(CL_Binding0<Client>(&c, &Client::Run));
    b.dropFrom = &set;
    b.dropTarget = &b;
    // b removes its own copy while it runs. The walk still reaches a, and the next walk has only c
    // and a.
    set.InvokeAll(subject);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(set.Size(), 2);
    log.clear();
    set.InvokeAll(subject);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a"}));
}

TEST_F(ClientSetTest, ABindingAddedDuringTheWalkRunsFromTheNextWalkOn) {
    set.Add(CL_Binding0<Client>(&a, &Client::Run));
    set.Add(CL_Binding0<Client>(&b, &Client::Run));
    b.addTo = &set;
    b.addTarget = &c;
    // b adds a copy on c during the walk. c does not run in that walk but is the newest in the
    // next one.
    set.InvokeAll(subject);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    log.clear();
    // Cleared so the second walk only runs the bindings, with no further change to the set.
    b.addTo = nullptr;
    set.InvokeAll(subject);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
}

// A model deleted by one of its own clients: the remaining clients of that walk do not run, and
// nothing touches the freed client sets (the sanitizer build checks the latter).
TEST_F(ClientSetTest, AnObjectDestroyedByItsOwnClientEndsTheWalk) {
    CL_Object* model = new CL_Object;
    model->AddClient(CL_Binding0<Client>(&a, &Client::Run));
    model->AddClient(CL_Binding0<Client>(&b, &Client::Run));
    model->AddClient(CL_Binding0<Client>(&c, &Client::Run));
    // b deletes the model and nulls the pointer, so c and b run and a does not. The null check
    // below shows the deletion happened.
    b.destroy = &model;
    model->NotifyClients();
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
}

TEST_F(ClientSetTest, AnObjectDestroyedInsideANestedWalkEndsBothWalks) {
    CL_Object* model = new CL_Object;
    model->AddClient(CL_Binding0<Client>(&a, &Client::Run));
    model->AddClient(CL_Binding0<Client>(&b, &Client::Run));
    model->AddClient(CL_Binding0<Client>(&c, &Client::Run));
    c.notifyAgain = model; // the outer walk runs c, whose nested walk runs c, b, a
    // a is reached only in the nested walk and deletes the model there. The outer walk then ends
    // without running its own b and a, giving c, c, b, a. The inner c starts no further walk
    // because its pointer was already cleared.
    a.destroy = &model;
    model->NotifyClients();
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "c", "b", "a"}));
}

TEST_F(ClientSetTest, ManyBindingsAllRunInOrder) {
    std::vector<Client> clients;
    clients.reserve(100);
    for (int i = 0; i < 100; ++i)
        clients.emplace_back(log, std::to_string(i));
    for (Client& cl : clients)
        ASSERT_TRUE(set.Add(CL_Binding0<Client>(&cl, &Client::Run)));
    set.InvokeAll(subject);
    ASSERT_EQ(log.size(), 100u);
    // The last copy added, 99, runs first, and the first added, 0, runs last.
    EXPECT_EQ(log.front(), "99");
    EXPECT_EQ(log.back(), "0");
}

// One binding copy lives inside the set; the others, and every copy of a class that makes its
// copies only with Clone, take blocks. Whichever way a copy was made, removing or destroying it
// frees exactly what it took, and the room is used again once it is free.
TEST_F(ClientSetTest, OneCopyLivesInsideTheSetAndTheRoomIsUsedAgain) {
    log.reserve(16);
    const long used = CurrentMemoryUsage();
    {
        CL_ClientSet local;
        ASSERT_TRUE(local.Add(CL_Binding2<Client>(&a, &Client::WithValue, 1)));
        // The first copy fits in the room inside the set, so no memory is taken.
        EXPECT_EQ(CurrentMemoryUsage(), used);
        ASSERT_TRUE(local.Add(CL_Binding2<Client>(&b, &Client::WithValue, 2)));
        const long withOneBlock = CurrentMemoryUsage();
        // The second copy needs a block.
        EXPECT_GT(withOneBlock, used);
        ASSERT_TRUE(local.Remove(CL_Binding2<Client>(&a, &Client::WithValue)));
        // Removing a's copy frees only the inner room, while b's block stays in use.
        EXPECT_EQ(CurrentMemoryUsage(), withOneBlock);
        ASSERT_TRUE(local.Add(CL_Binding0<Client>(&c, &Client::Run)));
        // c's copy goes into the freed inner room, so usage stays at one block.
        EXPECT_EQ(CurrentMemoryUsage(), withOneBlock);
        local.InvokeAll(subject);
        EXPECT_EQ(log, (std::vector<std::string>{"c", "b:2:CL_Object"}));
        ASSERT_TRUE(local.Remove(CL_Binding2<Client>(&b, &Client::WithValue)));
        // Removing b frees its block, and usage is back to the starting reading.
        EXPECT_EQ(CurrentMemoryUsage(), used);
        // Added again and left for the set's destructor, which must free it as well.
        ASSERT_TRUE(local.Add(CL_Binding2<Client>(&b, &Client::WithValue, 3)));
    }
    EXPECT_EQ(CurrentMemoryUsage(), used);
}

// The room freed during a walk is not filled again in that walk: a binding made there would
// stand where the walk still expects the removed one, and run before the next walk.
TEST_F(ClientSetTest, ABindingAddedInPlaceOfARemovedOneWaitsForTheNextWalk) {
    set.Add(CL_Binding0<Client>(&a, &Client::Run)); // inside the set
    set.Add(CL_Binding0<Client>(&b, &Client::Run));
    b.dropFrom = &set;
    b.dropTarget = &a;
    b.addTo = &set;
    b.addTarget = &c;
    // b runs first, removes a so a does not run, and adds c. c must not take a's inner room while
    // the walk is under way, so the log holds only b.
    set.InvokeAll(subject);
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    log.clear();
    b.dropFrom = nullptr;
    b.addTo = nullptr;
    set.InvokeAll(subject);
    // In the next walk c is the newest copy and runs before b.
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
}

TEST_F(ClientSetTest, HeldAnswersTheStoredCopyEqualToABinding) {
    EXPECT_EQ(set.Held(CL_Binding2<Client>(&a, &Client::WithValue)), nullptr);
    set.Add(CL_Binding2<Client>(&a, &Client::WithValue, 5));
    set.Add(CL_Binding2<Client>(&b, &Client::WithValue, 6));
    // Held matches by equality, which for Binding2 ignores the value. A probe with 0 finds each
    // stored copy with its own value, 5 or 6.
    for (auto [target, value] : {std::pair<Client*, long>{&a, 5}, {&b, 6}}) {
        auto* held = dynamic_cast<CL_Binding2<Client>*>(
            set.Held(CL_Binding2<Client>(target, &Client::WithValue, 0)));
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->Object(), target);
        EXPECT_EQ(held->Value(), value);
    }
    // Only Binding2 copies are stored, so a Binding0 on a finds nothing.
    EXPECT_EQ(set.Held(CL_Binding0<Client>(&a, &Client::Run)), nullptr);
}

} // namespace
