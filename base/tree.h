#ifndef KOVA_BASE_TREE_H
#define KOVA_BASE_TREE_H

// An ordered tree of labelled nodes. Labels are unique within a tree and every operation
// addresses nodes by label through an index from label to node. Each node carries an untyped
// content pointer that the tree never interprets or frees. Two iterators walk a subtree in
// pre-order and in post-order.

#include "base/map.h"
#include "base/object.h"
#include "base/sequence.h"

/// One node of a CL_Tree: its label, its untyped content and its place in the tree.
class CL_TreeNode : public CL_Object {
public:
    /// A detached node without children or content.
    explicit CL_TreeNode(long label);
    ~CL_TreeNode() override;

    /// The node's label.
    long Label() const { return label; }
    /// The parent; null for a root or a detached node.
    CL_TreeNode* Parent() const { return parent; }
    /// The node's position among its siblings.
    long Index() const { return index; }
    /// The number of children.
    long ChildCount() const { return children.Length(); }
    /// The i-th child, or null when i is not a position of a child.
    CL_TreeNode* Child(long i) const;
    /// The untyped content pointer, which the tree never interprets or frees.
    void*& Content() { return content; }

    /// Makes a node and attaches it (the new node is not entered in any tree's index).
    CL_TreeNode* NewChild(long label, long position);
    /// Inserts child after the child at position: -1 puts it first, a position at or beyond
    /// the number of children appends it, anything below -1 is refused (null).
    CL_TreeNode* AttachChild(CL_TreeNode* child, long position);

    CL_TreeNode(const CL_TreeNode&) = delete;
    CL_TreeNode& operator=(const CL_TreeNode&) = delete;

private:
    friend class CL_Tree;

    /// Takes the child at position i out and renumbers the later siblings.
    void DetachChild(long i);

    long label;
    CL_TreeNode* parent = nullptr;
    CL_ObjectSequence children;
    long index = 0;
    void* content = nullptr;
};

/// An ordered tree of nodes addressed by labels unique within the tree.
class CL_Tree : public CL_Object {
public:
    /// An empty tree.
    CL_Tree();
    /// A tree holding a root with that label.
    explicit CL_Tree(long rootLabel);
    ~CL_Tree() override;

    const char* ClassName() const override;
    long ClassId() const override;

    /// The root; null for an empty tree.
    CL_TreeNode* Root() const { return root; }
    /// The node with that label, or null.
    CL_TreeNode* Node(long label) const;
    /// A new root above the current one (which becomes its only child); null on a present
    /// label or a refused change.
    CL_TreeNode* NewRoot(long label);
    /// A new node under parentLabel, placed as CL_TreeNode::AttachChild places it; null for an
    /// unknown parent, a present label or a refused change.
    CL_TreeNode* AddChild(long label, long parentLabel, long position);
    /// Removes the node and its whole subtree. Removing the root leaves an empty tree.
    void Remove(long label);
    /// Both labels are present and the node is the ancestor or lies below it.
    bool IsDescendant(long ancestorLabel, long label) const;
    /// Destroys node and everything below it and drops their labels from the index; callers
    /// detach node from its parent first.
    void DestroySubtree(CL_TreeNode* node);

    CL_Tree(const CL_Tree&) = delete;
    CL_Tree& operator=(const CL_Tree&) = delete;

private:
    CL_TreeNode* root = nullptr;
    CL_IntPtrMap index;
};

/// Parent before children, children left to right.
class CL_TreePreOrderIterator : public CL_Object {
public:
    /// Walks the subtree of start (none for null).
    explicit CL_TreePreOrderIterator(CL_TreeNode* start);
    ~CL_TreePreOrderIterator() override;

    /// Back to the start node.
    void Reset();
    /// Nodes remain.
    bool More() const;
    /// The next node; null past the end.
    CL_TreeNode* Next();

    CL_TreePreOrderIterator(const CL_TreePreOrderIterator&) = delete;
    CL_TreePreOrderIterator& operator=(const CL_TreePreOrderIterator&) = delete;

private:
    CL_TreeNode* start;
    CL_ObjectSequence stack;
};

/// Children before parent, left to right; the start node comes last.
class CL_TreePostOrderIterator : public CL_Object {
public:
    /// Walks the subtree of start (none for null).
    explicit CL_TreePostOrderIterator(CL_TreeNode* start);
    ~CL_TreePostOrderIterator() override;

    /// Back to the first node: the leftmost leaf of the subtree.
    void Reset();
    /// Nodes remain.
    bool More() const;
    /// The next node; null past the end.
    CL_TreeNode* Next();

    CL_TreePostOrderIterator(const CL_TreePostOrderIterator&) = delete;
    CL_TreePostOrderIterator& operator=(const CL_TreePostOrderIterator&) = delete;

private:
    CL_TreeNode* start;
    CL_ObjectSequence stack;
};

#endif
