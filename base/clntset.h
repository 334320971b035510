#ifndef KOVA_BASE_CLNTSET_H
#define KOVA_BASE_CLNTSET_H

// A client set holds its own copies of bindings, refuses duplicates and runs its members
// newest first: all of them (notification) or until the first refusal (approval).

#include <cstddef>
#include <cstdint>

#include "base/object.h"

class CL_Binding;

/// The bindings an object runs on a change: all for notification, until a refusal for approval.
class CL_ClientSet : public CL_Object {
public:
    /// An empty set.
    CL_ClientSet();
    /// Deletes every binding copy still held; the targets are never touched.
    ~CL_ClientSet() override;

    CL_ClientSet(const CL_ClientSet&) = delete;
    CL_ClientSet& operator=(const CL_ClientSet&) = delete;

    const char* ClassName() const override { return "CL_ClientSet"; }

    /// Stores a copy of b at the front unless an equal binding (same class, operator==) is
    /// held. One copy at a time lives inside the set (CL_Binding::CopyInto), the others are
    /// made with Clone.
    bool Add(const CL_Binding& b);
    /// Deletes the first held binding equal to b, then runs this set's own clients.
    bool Remove(const CL_Binding& b);
    /// Whether a binding equal to b is held.
    bool Includes(const CL_Binding& b) const;
    /// The held binding equal to b, or null: a caller may change what the binding carries
    /// without removing and copying it again (equality must stay as it is).
    CL_Binding* Held(const CL_Binding& b) const;
    /// Invokes every binding, newest first; results are ignored.
    void InvokeAll(CL_Object& subject);
    /// Invokes the bindings newest first until one answers false; true for an empty set.
    bool AllApprove(CL_Object& subject);
    /// Number of bindings held.
    long Size() const;

private:
    template <class F> bool Walk(CL_Object& subject, F visit);
    // The held binding equal to b (same class identifier, Compare 0), or -1.
    long Find(const CL_Binding& b) const;
    // Ends a held binding: in the room by its destructor, otherwise by delete.
    void Discard(CL_Object* member);
    // Whether the room holds a binding now.
    bool RoomTaken() const;

    // The bindings held, newest first. Most objects with clients have one or two (a model's
    // view, an element's binding), whose pointers live in the set itself; more go to a block of
    // their own. Every string of a shown model carries a set, so it stays this small.
    static constexpr int32_t InlineSlots = 2;
    union {
        CL_Object* inlineMembers[InlineSlots] = {};
        CL_Object** heapMembers; // once capacity has grown beyond InlineSlots
    };
    CL_Object** Members() { return capacity == InlineSlots ? inlineMembers : heapMembers; }
    CL_Object* const* Members() const {
        return capacity == InlineSlots ? inlineMembers : heapMembers;
    }
    int32_t size = 0;
    int32_t capacity = InlineSlots;
    // Counts additions and removals, so a walk notices when a binding changed the set.
    uint32_t changes = 0;
    // Room for one binding copy, so that the usual single binding (a string's element binding,
    // a view's binding to its model) needs no block of its own. The size of a binding with a
    // target, a method and a value.
    static constexpr std::size_t RoomSize = 48;
    alignas(void*) unsigned char room[RoomSize];
};

#endif
