/*
 * Nodes keep their children in an object sequence along with a parent pointer and their own slot
 * number, and AttachChild and DetachChild renumber siblings so each index matches its slot.
 * CL_Tree owns the nodes from its root down and maps each label to its node. NewRoot, AddChild and
 * Remove ask ApproveChange first and call NotifyClients once they succeed. A failed allocation or
 * map insertion is undone before null is returned, so the map and the links stay in step. Both
 * iterators keep a stack of heap frames, one per level below the start node, and stop early when a
 * frame cannot be made.
 */
#include "base/tree.h"

#include <new>

namespace {

// One step of an iterator's walk: a node and the position of the child being walked.
class TreeFrame : public CL_Object {
public:
    TreeFrame(CL_TreeNode* n) : node(n) {}
    CL_TreeNode* node;
    // Which child of node the walk is in; both iterators raise it to move on to the next sibling.
    long child = 0;
};

// Expects a non-empty stack; every caller checks Length first.
TreeFrame* Top(CL_ObjectSequence& stack) {
    return static_cast<TreeFrame*>(stack.UncheckedItem(stack.Length() - 1));
}

// On failure the stack is left unchanged, and callers then empty it, which ends the walk.
bool Push(CL_ObjectSequence& stack, CL_TreeNode* node) {
    TreeFrame* f = new (std::nothrow) TreeFrame(node);
    if (f == nullptr)
        return false;
    if (stack.Add(f) < 0) {
        delete f;
        return false;
    }
    return true;
}

void Pop(CL_ObjectSequence& stack) {
    delete stack.RemoveLast();
}

void Empty(CL_ObjectSequence& stack) {
    while (stack.Length() > 0)
        Pop(stack);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CL_TreeNode

CL_TreeNode::CL_TreeNode(long l) : label(l) {}

CL_TreeNode::~CL_TreeNode() = default;

CL_TreeNode* CL_TreeNode::Child(long i) const {
    if (i < 0 || i >= ChildCount())
        return nullptr;
    return static_cast<CL_TreeNode*>(const_cast<CL_ObjectSequence&>(children).UncheckedItem(i));
}

// A bad position is refused before anything is allocated, and a node that cannot be attached is
// deleted again.
CL_TreeNode* CL_TreeNode::NewChild(long l, long position) {
    if (position < -1)
        return nullptr;
    CL_TreeNode* node = new (std::nothrow) CL_TreeNode(l);
    if (node == nullptr)
        return nullptr;
    if (AttachChild(node, position) == nullptr) {
        delete node;
        return nullptr;
    }
    return node;
}

CL_TreeNode* CL_TreeNode::AttachChild(CL_TreeNode* child, long position) {
    if (child == nullptr)
        return nullptr;
    long n = ChildCount();
    // The clamp turns any position past the last child into an append: with 3 children, position 7
    // becomes 2 and the child lands at index 3; with no children it becomes -1 and the child lands
    // at 0.
    if (position >= n)
        position = n - 1;
    if (position < -1)
        return nullptr;
    if (!children.Insert(child, position))
        return nullptr;
    // Insert places the child after slot position: position 0 among 3 children gives index 1, and
    // the loop renumbers the former 1 and 2 as 2 and 3.
    child->index = position + 1;
    child->parent = this;
    for (long i = position + 2; i < ChildCount(); i++)
        Child(i)->index = i;
    return child;
}

void CL_TreeNode::DetachChild(long i) {
    if (i < 0 || i >= ChildCount())
        return;
    CL_TreeNode* child = Child(i);
    children.Remove(i);
    child->parent = nullptr;
    for (long k = i; k < ChildCount(); k++)
        Child(k)->index = k;
}

// ---------------------------------------------------------------------------------------------
// CL_Tree

CL_Tree::CL_Tree() = default;

CL_Tree::CL_Tree(long rootLabel) {
    root = new (std::nothrow) CL_TreeNode(rootLabel);
    // A root whose label cannot be indexed is dropped, so the tree starts empty rather than
    // holding an unindexed node.
    if (root != nullptr && !index.Add(rootLabel, root)) {
        delete root;
        root = nullptr;
    }
}

CL_Tree::~CL_Tree() {
    DestroySubtree(root);
}

const char* CL_Tree::ClassName() const {
    return "CL_Tree";
}

long CL_Tree::ClassId() const {
    return 20;
}

CL_TreeNode* CL_Tree::Node(long label) const {
    auto& map = const_cast<CL_IntPtrMap&>(index);
    // Presence is checked before indexing, so an absent label yields null.
    if (!map.IncludesKey(label))
        return nullptr;
    return static_cast<CL_TreeNode*>(map[label]);
}

CL_TreeNode* CL_Tree::NewRoot(long label) {
    if (!ApproveChange())
        return nullptr;
    if (index.IncludesKey(label))
        return nullptr;
    CL_TreeNode* node = new (std::nothrow) CL_TreeNode(label);
    if (node == nullptr)
        return nullptr;
    // The new node has no children, so the large position is clamped to -1 and the old root
    // becomes child 0.
    if (root != nullptr && node->AttachChild(root, 200000) == nullptr) {
        delete node;
        return nullptr;
    }
    if (!index.Add(label, node)) {
        // The old root is unhooked so that its parent pointer does not name the deleted node.
        if (root != nullptr)
            node->DetachChild(0);
        delete node;
        return nullptr;
    }
    root = node;
    root->index = 0;
    NotifyClients();
    return root;
}

CL_TreeNode* CL_Tree::AddChild(long label, long parentLabel, long position) {
    if (!ApproveChange())
        return nullptr;
    CL_TreeNode* parent = Node(parentLabel);
    if (parent == nullptr || index.IncludesKey(label))
        return nullptr;
    CL_TreeNode* node = parent->NewChild(label, position);
    if (node == nullptr)
        return nullptr;
    if (!index.Add(label, node)) {
        parent->DetachChild(node->Index());
        delete node;
        return nullptr;
    }
    NotifyClients();
    return node;
}

void CL_Tree::Remove(long label) {
    if (!ApproveChange())
        return;
    CL_TreeNode* node = Node(label);
    if (node == nullptr)
        return;
    // DestroySubtree never takes its start node out of a parent, so without this detach the parent
    // would keep a pointer to a deleted child.
    if (node->Parent() != nullptr)
        node->Parent()->DetachChild(node->Index());
    // Removing the root leaves an empty tree, never a reference to a destroyed node.
    if (node == root)
        root = nullptr;
    DestroySubtree(node);
    NotifyClients();
}

bool CL_Tree::IsDescendant(long ancestorLabel, long label) const {
    CL_TreeNode* ancestor = Node(ancestorLabel);
    CL_TreeNode* node = Node(label);
    if (ancestor == nullptr || node == nullptr)
        return false;
    // The walk starts at the node itself, so a node counts as its own descendant.
    for (; node != nullptr; node = node->Parent())
        if (node == ancestor)
            return true;
    return false;
}

void CL_Tree::DestroySubtree(CL_TreeNode* node) {
    if (node == nullptr)
        return;
    // Depth first, children before their parent, without recursion: a tall tree (a long
    // chain of single children) must not exhaust the stack.
    CL_TreeNode* current = node;
    while (current != nullptr) {
        // Descending only into child 0 means every leaf reached is its parent's first child, which
        // is why the parent drops slot 0.
        if (current->ChildCount() > 0) {
            current = current->Child(0);
            continue;
        }
        // Reaching the start node ends the loop, and its parent is never touched. For A with
        // children B and C: B is deleted, A then holds C in slot 0, C is deleted, then A.
        CL_TreeNode* up = current == node ? nullptr : current->Parent();
        if (up != nullptr)
            up->children.Remove(0);
        index.Remove(current->Label());
        if (current == root)
            root = nullptr;
        delete current;
        current = up;
    }
}

// ---------------------------------------------------------------------------------------------
// Iterators

CL_TreePreOrderIterator::CL_TreePreOrderIterator(CL_TreeNode* s) : start(s) {
    Reset();
}

CL_TreePreOrderIterator::~CL_TreePreOrderIterator() {
    Empty(stack);
}

void CL_TreePreOrderIterator::Reset() {
    Empty(stack);
    // A null start pushes nothing, so More is false at once.
    if (start != nullptr)
        Push(stack, start);
}

bool CL_TreePreOrderIterator::More() const {
    return stack.Length() > 0;
}

CL_TreeNode* CL_TreePreOrderIterator::Next() {
    if (stack.Length() == 0)
        return nullptr;
    // For A(B, C): the first call gives A and pushes B; the next gives B, pops it, raises A's
    // frame to 1 and pushes C; the last gives C and pops both, so More turns false.
    CL_TreeNode* result = Top(stack)->node;
    if (result->ChildCount() > 0) {
        if (!Push(stack, result->Child(0)))
            Empty(stack);
        return result;
    }
    Pop(stack);
    while (stack.Length() > 0) {
        TreeFrame* top = Top(stack);
        // The start frame sits at the bottom, so popping finished ancestors never leaves its
        // subtree.
        if (top->child < top->node->ChildCount() - 1)
            break;
        Pop(stack);
    }
    if (stack.Length() == 0)
        return result;
    TreeFrame* top = Top(stack);
    top->child++;
    if (!Push(stack, top->node->Child(top->child)))
        Empty(stack);
    return result;
}

CL_TreePostOrderIterator::CL_TreePostOrderIterator(CL_TreeNode* s) : start(s) {
    Reset();
}

CL_TreePostOrderIterator::~CL_TreePostOrderIterator() {
    Empty(stack);
}

void CL_TreePostOrderIterator::Reset() {
    Empty(stack);
    // The chain runs from start down its first children, so the leftmost leaf is on top and comes
    // first.
    for (CL_TreeNode* n = start; n != nullptr; n = n->Child(0))
        if (!Push(stack, n)) {
            Empty(stack);
            return;
        }
}

bool CL_TreePostOrderIterator::More() const {
    return stack.Length() > 0;
}

CL_TreeNode* CL_TreePostOrderIterator::Next() {
    long depth = stack.Length();
    if (depth == 0)
        return nullptr;
    TreeFrame* top = Top(stack);
    CL_TreeNode* result = top->node;
    // Only the start frame is left, and the start node is the last of the walk.
    if (depth == 1) {
        Empty(stack);
        return result;
    }
    TreeFrame* below = static_cast<TreeFrame*>(stack.UncheckedItem(depth - 2));
    // The parent's last child is done, so the pop exposes the parent, which the next call returns.
    if (below->child + 1 >= below->node->ChildCount()) {
        Pop(stack);
        return result;
    }
    // For A(B, C), Reset leaves A and B; this call reuses B's frame for C and returns B, the next
    // returns C and pops, and the last returns A.
    below->child++;
    top->node = below->node->Child(below->child);
    top->child = 0;
    for (CL_TreeNode* n = top->node->Child(0); n != nullptr; n = n->Child(0))
        if (!Push(stack, n)) {
            Empty(stack);
            break;
        }
    return result;
}
