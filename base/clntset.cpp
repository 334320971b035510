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
    for (int32_t i = 0; i < size; ++i)
        delete members[i];
    if (members != inlineMembers)
        delete[] members;
}

long CL_ClientSet::Find(const CL_Binding& b) const {
    // The equality an object set applies: the same class, then the class's own comparison.
    for (int32_t i = 0; i < size; ++i)
        if (members[i]->ClassId() == b.ClassId() && members[i]->Compare(b) == 0)
            return i;
    return -1;
}

bool CL_ClientSet::Add(const CL_Binding& b) {
    if (Find(b) >= 0)
        return false;
    if (size == capacity) {
        const int32_t more = capacity * 2;
        auto** grown = new (std::nothrow) CL_Object*[static_cast<size_t>(more)];
        if (grown == nullptr)
            return false;
        std::copy(members, members + size, grown);
        if (members != inlineMembers)
            delete[] members;
        members = grown;
        capacity = more;
    }
    CL_Object* copy = b.Clone();
    if (copy == nullptr)
        return false;
    std::copy_backward(members, members + size, members + size + 1);
    members[0] = copy;
    ++size;
    ++changes;
    return true;
}

bool CL_ClientSet::Remove(const CL_Binding& b) {
    const long at = Find(b);
    if (at < 0)
        return false;
    CL_Object* stored = members[at];
    std::copy(members + at + 1, members + size, members + at);
    members[--size] = nullptr;
    ++changes;
    delete stored;
    NotifyClients();
    return true;
}

bool CL_ClientSet::Includes(const CL_Binding& b) const {
    return Find(b) >= 0;
}

CL_Binding* CL_ClientSet::Held(const CL_Binding& b) const {
    const long at = Find(b);
    return at < 0 ? nullptr : static_cast<CL_Binding*>(members[at]);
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
        held[i] = members[i];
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
                present = members[j] == entry;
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
