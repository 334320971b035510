#include "base/clntset.h"

#include <new>

#include "base/binding.h"
#include "base/set.h"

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

CL_ClientSet::CL_ClientSet() : members(new (std::nothrow) CL_ObjectSet) {}

CL_ClientSet::~CL_ClientSet() {
    for (WalkFrame* w = walks; w != nullptr; w = w->outer)
        if (w->set == this)
            w->destroyed = true;
    if (members == nullptr)
        return;
    for (long i = 0, n = members->Size(); i < n; ++i)
        delete members->ElementAtRank(i);
    delete members;
}

bool CL_ClientSet::Add(const CL_Binding& b) {
    if (members == nullptr)
        return false;
    CL_Object* copy = b.Clone();
    if (copy == nullptr)
        return false;
    if (!members->Add(copy)) {
        delete copy;
        return false;
    }
    ++changes;
    return true;
}

bool CL_ClientSet::Remove(const CL_Binding& b) {
    if (members == nullptr)
        return false;
    CL_Object* stored = members->Remove(const_cast<CL_Binding*>(&b));
    if (stored == nullptr)
        return false;
    ++changes;
    delete stored;
    NotifyClients();
    return true;
}

bool CL_ClientSet::Includes(const CL_Binding& b) const {
    return members != nullptr && members->Includes(const_cast<CL_Binding*>(&b));
}

long CL_ClientSet::Size() const {
    return members != nullptr ? members->Size() : 0;
}

// Runs visit on the bindings held at the start of the walk, newest first, until it answers
// false. A binding may add or remove bindings of this set while it runs (a view dropping its
// own binding, say): the walk then skips the ones that are gone and leaves new ones for the
// next walk, so no binding runs twice or after its deletion.
template <class F> bool CL_ClientSet::Walk(CL_Object&, F visit) {
    if (members == nullptr)
        return true;
    const long n = members->Size();
    if (n == 0)
        return true;
    CL_Object* local[8];
    CL_Object** held = n <= 8 ? local : new (std::nothrow) CL_Object*[n];
    if (held == nullptr)
        return false;
    for (long i = 0; i < n; ++i)
        held[i] = members->ElementAtRank(i);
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
            for (long j = 0, m = members->Size(); j < m && !present; ++j)
                present = members->ElementAtRank(j) == entry;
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
