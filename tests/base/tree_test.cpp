/*
 * Tests CL_Tree, whose nodes are found by unique long labels, through its pre-order and post-order
 * iterators, child positions, subtree removal, new roots and the descendant test. Watcher observes
 * changes: Watch counts notifications, and Guard with false vetoes them, so a refused call must
 * return null and leave tree and counters untouched.
 */
#include "base/tree.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/base/watcher.h"

using kova_test::Watcher;

namespace {

// R with children A (children B, C) and D.
struct Sample : ::testing::Test {
    enum { R = 1, A = 2, B = 3, C = 4, D = 5 };
    CL_Tree tree{R};
    void SetUp() override {
        // A position past the child count appends, so each child lands after its elder sibling.
        tree.AddChild(A, R, 200000);
        tree.AddChild(D, R, 200000);
        tree.AddChild(B, A, 200000);
        tree.AddChild(C, A, 200000);
    }
};

// Drains the iterator with More and Next, then checks that one more Next returns null, so both
// iterators must end cleanly even from a null start.
template <class It> std::vector<long> Walk(CL_TreeNode* start) {
    std::vector<long> labels;
    It it(start);
    while (it.More()) {
        CL_TreeNode* n = it.Next();
        if (n == nullptr)
            break;
        labels.push_back(n->Label());
    }
    EXPECT_EQ(it.Next(), nullptr);
    return labels;
}

// Each child's Index must equal its position under n and its Parent must point back to n, so
// insertion and removal both have to renumber siblings.
void ExpectIndexesArePositions(CL_TreeNode* n) {
    for (long i = 0; i < n->ChildCount(); i++) {
        EXPECT_EQ(n->Child(i)->Index(), i);
        EXPECT_EQ(n->Child(i)->Parent(), n);
    }
}

using V = std::vector<long>;

} // namespace

TEST_F(Sample, WalksInPreOrderAndPostOrder) {
    EXPECT_EQ(Walk<CL_TreePreOrderIterator>(tree.Root()), (V{R, A, B, C, D}));
    EXPECT_EQ(Walk<CL_TreePostOrderIterator>(tree.Root()), (V{B, C, A, D, R}));
    EXPECT_EQ(Walk<CL_TreePreOrderIterator>(tree.Node(A)), (V{A, B, C}));
    EXPECT_EQ(Walk<CL_TreePostOrderIterator>(tree.Node(A)), (V{B, C, A}));

    CL_TreePreOrderIterator it(tree.Root());
    it.Next();
    it.Next();
    it.Reset();
    EXPECT_EQ(it.Next()->Label(), R);
}

TEST(Tree, EmptyAndSingleNodeTrees) {
    CL_Tree empty;
    EXPECT_EQ(empty.Root(), nullptr);
    EXPECT_EQ(empty.Node(0), nullptr);
    EXPECT_TRUE(Walk<CL_TreePreOrderIterator>(nullptr).empty());
    EXPECT_TRUE(Walk<CL_TreePostOrderIterator>(nullptr).empty());
    // Fails because the empty tree has no node labelled 1 to be the parent.
    EXPECT_EQ(empty.AddChild(2, 1, 0), nullptr);

    CL_Tree one(7);
    EXPECT_EQ(Walk<CL_TreePreOrderIterator>(one.Root()), (V{7}));
    EXPECT_EQ(Walk<CL_TreePostOrderIterator>(one.Root()), (V{7}));
}

TEST_F(Sample, PositionsOfNewChildren) {
    struct Case {
        long label, position;
        bool accepted;
        V order;
    };
    // Position p puts the new child after child p and -1 puts it first: with children A, D, 0
    // gives A, 11, D and 200000 appends, while -2 is refused and adds no node.
    const Case cases[] = {
        {10, -1, true, {10, A, D}},
        {11, 0, true, {A, 11, D}},
        {12, 200000, true, {A, D, 12}},
        {13, -2, false, {A, D}},
    };
    for (const Case& c : cases) {
        CL_Tree t(R);
        t.AddChild(A, R, 200000);
        t.AddChild(D, R, 200000);
        EXPECT_EQ(t.AddChild(c.label, R, c.position) != nullptr, c.accepted);
        V order;
        for (long i = 0; i < t.Root()->ChildCount(); i++)
            order.push_back(t.Root()->Child(i)->Label());
        EXPECT_EQ(order, c.order);
        ExpectIndexesArePositions(t.Root());
        EXPECT_EQ(t.Node(c.label) != nullptr, c.accepted);
    }
}

TEST_F(Sample, DuplicateLabelsAreRefused) {
    Watcher w;
    w.Watch(tree);
    // B already exists, so both AddChild and NewRoot refuse it without moving B or notifying.
    EXPECT_EQ(tree.AddChild(B, R, 0), nullptr);
    EXPECT_EQ(tree.NewRoot(C), nullptr);
    EXPECT_EQ(tree.Node(B)->Parent()->Label(), A);
    EXPECT_EQ(tree.Root()->Label(), R);
    EXPECT_EQ(w.changes, 0);
}

TEST_F(Sample, RemovingASubtree) {
    Watcher w;
    w.Watch(tree);
    tree.Remove(99);
    EXPECT_EQ(w.changes, 0);

    // Removing A takes B and C with it in a single change and frees all three labels.
    tree.Remove(A);
    EXPECT_EQ(w.changes, 1);
    EXPECT_EQ(tree.Node(A), nullptr);
    EXPECT_EQ(tree.Node(B), nullptr);
    EXPECT_EQ(tree.Node(C), nullptr);
    ASSERT_EQ(tree.Root()->ChildCount(), 1);
    EXPECT_EQ(tree.Root()->Child(0)->Label(), D);
    ExpectIndexesArePositions(tree.Root());
    // The labels are free again.
    EXPECT_NE(tree.AddChild(B, D, 0), nullptr);
}

TEST_F(Sample, RemovingTheRootLeavesAnEmptyTree) {
    tree.Remove(R);
    EXPECT_EQ(tree.Root(), nullptr);
    for (long label : {R, A, B, C, D})
        EXPECT_EQ(tree.Node(label), nullptr);
    EXPECT_NE(tree.NewRoot(R), nullptr);
    EXPECT_EQ(tree.Root()->ChildCount(), 0);
}

TEST_F(Sample, NewRootAboveTheOldOne) {
    Watcher w;
    w.Watch(tree);
    // The new root takes the old root as its only child, at index 0, so every old node becomes its
    // descendant.
    CL_TreeNode* top = tree.NewRoot(100);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(tree.Root(), top);
    ASSERT_EQ(top->ChildCount(), 1);
    EXPECT_EQ(top->Child(0)->Label(), R);
    EXPECT_EQ(tree.Node(R)->Index(), 0);
    EXPECT_EQ(tree.Node(R)->Parent(), top);
    EXPECT_EQ(w.changes, 1);
    EXPECT_TRUE(tree.IsDescendant(100, C));
}

TEST_F(Sample, Descendants) {
    EXPECT_TRUE(tree.IsDescendant(A, C));
    EXPECT_TRUE(tree.IsDescendant(R, D));
    EXPECT_FALSE(tree.IsDescendant(A, D));
    EXPECT_FALSE(tree.IsDescendant(C, A));
    // A node counts as its own descendant, but an unknown label is not even its own.
    EXPECT_TRUE(tree.IsDescendant(B, B));
    EXPECT_FALSE(tree.IsDescendant(99, 99));
}

TEST_F(Sample, RefusedChangesLeaveTheTreeAlone) {
    Watcher guard, w;
    // The guard answers every approval with false, so the addition, the new root and the removal
    // are all refused and w sees no notification.
    guard.Guard(tree, false);
    w.Watch(tree);
    EXPECT_EQ(tree.AddChild(50, R, 0), nullptr);
    EXPECT_EQ(tree.NewRoot(51), nullptr);
    tree.Remove(A);
    EXPECT_NE(tree.Node(B), nullptr);
    EXPECT_EQ(w.changes, 0);
}

TEST(Tree, ContentIsTheCallersAndTallTreesAreDestroyed) {
    int payload = 3;
    CL_Tree t(0);
    // Content is a slot the caller fills, and Node hands the same pointer back.
    t.Root()->Content() = &payload;
    EXPECT_EQ(t.Node(0)->Content(), &payload);

    // A chain of 100000 single children: destruction and removal must not recurse per level.
    CL_Tree tall(0);
    for (long i = 1; i < 100000; i++)
        ASSERT_NE(tall.AddChild(i, i - 1, 0), nullptr);
    // Each i is the only child of i - 1, so the post-order walk from 99997 visits the two nodes
    // below it first.
    EXPECT_EQ(Walk<CL_TreePostOrderIterator>(tall.Node(99997)), (V{99999, 99998, 99997}));
    // Removing 50000 drops the whole chain below it and leaves 49999 a leaf.
    tall.Remove(50000);
    EXPECT_EQ(tall.Node(99999), nullptr);
    EXPECT_EQ(tall.Node(49999)->ChildCount(), 0);
}
