#include "base/clntset.h"

#include <algorithm>
#include <new>

#include "base/binding.h"

namespace {

// The walks in progress, innermost first. A binding may destroy the set being walked (or the
// object that owns it); the destructor marks that set's walks so they stop without touching it.
struct WalkFrame {
    const CL_ClientSet* set;
    bool destroyed;
    WalkFrame* outer;
};
WalkFrame* walks = nullptr;

} // namespace

CL_ClientSet::CL_ClientSet() = default;

CL_ClientSet::~CL_ClientSet() {
    for (WalkFrame* w = walks; w != nullptr; w = w->outer)
        if (w->set == this)
            w->destroyed = true;
    CL_Object** const held = Members();
    for (int32_t i = 0; i < size; ++i)
        Discard(held[i]);
    if (capacity != InlineSlots)
        delete[] heapMembers;
}

long CL_ClientSet::Find(const CL_Binding& b) const {
    // The equality an object set applies: the same class, then the class's own comparison.
    CL_Object* const* held = Members();
    for (int32_t i = 0; i < size; ++i)
        if (held[i]->ClassId() == b.ClassId() && held[i]->Compare(b) == 0)
            return i;
    return -1;
}

void CL_ClientSet::Discard(CL_Object* member) {
    if (static_cast<void*>(member) == room)
        member->~CL_Object();
    else
        delete member;
}

bool CL_ClientSet::RoomTaken() const {
    CL_Object* const* held = Members();
    for (int32_t i = 0; i < size; ++i)
        if (static_cast<const void*>(held[i]) == room)
            return true;
    return false;
}

bool CL_ClientSet::Add(const CL_Binding& b) {
    if (Find(b) >= 0)
        return false;
    if (size == capacity) {
        const int32_t more = capacity * 2;
        auto** grown = new (std::nothrow) CL_Object*[static_cast<size_t>(more)];
        if (grown == nullptr)
            return false;
        std::copy(Members(), Members() + size, grown);
        if (capacity != InlineSlots)
            delete[] heapMembers;
        heapMembers = grown;
        capacity = more;
    }
    // While this set is walked the room stays with the binding it had at the start: a new
    // binding there would be taken for the old one and run in that walk.
    bool walked = false;
    for (WalkFrame* w = walks; w != nullptr && !walked; w = w->outer)
        walked = w->set == this;
    static_assert(sizeof(CL_Binding2<CL_ClientSet>) <= RoomSize, "an element binding fits");
    CL_Object* copy = nullptr;
    if (!walked && !RoomTaken())
        copy = b.CopyInto(room, RoomSize);
    if (copy == nullptr)
        copy = b.Clone();
    if (copy == nullptr)
        return false;
    CL_Object** const held = Members();
    std::copy_backward(held, held + size, held + size + 1);
    held[0] = copy;
    ++size;
    ++changes;
    return true;
}

bool CL_ClientSet::Remove(const CL_Binding& b) {
    const long at = Find(b);
    if (at < 0)
        return false;
    CL_Object** const held = Members();
    CL_Object* stored = held[at];
    std::copy(held + at + 1, held + size, held + at);
    held[--size] = nullptr;
    ++changes;
    Discard(stored);
    NotifyClients();
    return true;
}

bool CL_ClientSet::Includes(const CL_Binding& b) const {
    return Find(b) >= 0;
}

CL_Binding* CL_ClientSet::Held(const CL_Binding& b) const {
    const long at = Find(b);
    return at < 0 ? nullptr : static_cast<CL_Binding*>(Members()[at]);
}

long CL_ClientSet::Size() const {
    return size;
}

// Runs visit on the bindings held at the start of the walk, newest first, until it answers
// false. A binding may add or remove bindings of this set while it runs (a view dropping its
// own binding, say): the walk then skips the ones that are gone and leaves new ones for the
// next walk, so no binding runs twice or after its deletion.
template <class F> bool CL_ClientSet::Walk(CL_Object&, F visit) {
    const long n = size;
    if (n == 0)
        return true;
    CL_Object* local[8];
    CL_Object** held = n <= 8 ? local : new (std::nothrow) CL_Object*[n];
    if (held == nullptr)
        return false;
    for (long i = 0; i < n; ++i)
        held[i] = Members()[i];
    const unsigned long before = changes;
    WalkFrame frame{this, false, walks};
    walks = &frame;
    bool result = true;
    for (long i = 0; i < n; ++i) {
        CL_Object* entry = held[i];
        if (entry == nullptr)
            continue;
        if (changes != before) {
            bool present = false;
            for (int32_t j = 0; j < size && !present; ++j)
                present = Members()[j] == entry;
            if (!present)
                continue;
        }
        const bool answer = visit(*static_cast<CL_Binding*>(entry));
        if (frame.destroyed)
            break;
        if (!answer) {
            result = false;
            break;
        }
    }
    walks = frame.outer;
    if (held != local)
        delete[] held;
    return result;
}

void CL_ClientSet::InvokeAll(CL_Object& subject) {
    Walk(subject, [&subject](CL_Binding& b) {
        b.Invoke(subject);
        return true;
    });
}

bool CL_ClientSet::AllApprove(CL_Object& subject) {
    return Walk(subject, [&subject](CL_Binding& b) { return b.Invoke(subject); });
}
