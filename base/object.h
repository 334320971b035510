#ifndef KOVA_BASE_OBJECT_H
#define KOVA_BASE_OBJECT_H

// The root of every class of the library: class identity, comparisons, a text form, copying,
// persistence hooks and the change protocol (pre-change approval and change notification).

#include <concepts>
#include <cstdint>
#include <iosfwd>

#include "base/memory.h"

class CL_String;
class CL_Stream;
class CL_Binding;
struct CL_ClientRecord;

/// Comparison operators of CompareWith; a one-byte value, anything above 7 is invalid.
enum CL_CompareOp : unsigned char {
    CmpEqual = 0,
    CmpLess = 1,
    CmpGreater = 2,
    CmpLessOrEqual = 3,
    CmpGreaterOrEqual = 4,
    CmpPrefix = 5,
    CmpContains = 6,
    CmpNotEqual = 7
};

/// The root class: identity, comparison, text form, copying, persistence and the change protocol.
class CL_Object {
public:
    CL_Object() = default;
    /// A copy starts without clients: they belong to the original.
    CL_Object(const CL_Object&) {}

    /// The virtual operations keep this order; derived classes append theirs after WriteTo.
    virtual ~CL_Object();                                                // 0
    virtual const char* ClassName() const;                               // 1
    virtual long ClassId() const;                                        // 2
    virtual CL_Object* Clone() const;                                    // 3
    virtual bool operator<(const CL_Object& o) const;                    // 4
    virtual bool operator==(const CL_Object& o) const;                   // 5
    virtual bool operator<=(const CL_Object& o) const;                   // 6
    virtual bool operator>(const CL_Object& o) const;                    // 7
    virtual bool operator>=(const CL_Object& o) const;                   // 8
    virtual bool operator!=(const CL_Object& o) const;                   // 9
    virtual short Compare(const CL_Object& o) const;                     // 10
    virtual bool CompareWith(const CL_Object& o, CL_CompareOp op) const; // 11
    virtual bool CompareWith(const CL_String& s, CL_CompareOp op) const; // 12
    /// Assignment from an arbitrary object. This is also CL_Object's copy assignment, so a
    /// derived class that is assignable declares its own typed operator= and never calls this
    /// one (assignment leaves the target's clients in place).
    virtual CL_Object& operator=(const CL_Object& o); // 13
    virtual CL_String AsString() const;               // 14
    virtual void PrintOn(std::ostream& s) const;      // 15
    virtual void FromStream(std::istream& s);         // 16
    virtual long StorableSize() const;                // 17
    virtual bool ReadFrom(CL_Stream& s);              // 18
    virtual bool WriteTo(CL_Stream& s) const;         // 19

    /// Change protocol. The client sets keep their own copies of the bindings.
    bool AddClient(const CL_Binding& b);
    bool RemoveClient(const CL_Binding& b);
    bool HasClient(const CL_Binding& b) const;
    bool AddPreChangeClient(const CL_Binding& b);
    bool RemovePreChangeClient(const CL_Binding& b);
    bool HasPreChangeClient(const CL_Binding& b) const;
    /// Asks every pre-change client, newest first; false as soon as one refuses.
    /// The test for "no clients" is inline: most objects have none, and every change asks.
    bool ApproveChange() { return clients == nullptr || AskPreChangeClients(); }
    /// Runs every change client, newest first, whatever they answer.
    void NotifyClients() {
        if (clients != nullptr)
            RunChangeClients();
    }

    /// Warning "Class '%s' does not implement method '%s'\n".
    void ReportNotImplemented(const char* method) const;
    /// True if o has this object's class identifier; otherwise the warning
    /// "%s: Invalid class '%s'" with the context and o's class name, and false.
    bool CheckClass(const CL_Object& o, const char* context) const;
    /// Reads a 4-byte class identifier; true if it is this class's. On a mismatch the stream is
    /// moved back so the caller leaves it where it was.
    bool ReadAndCheckClassId(CL_Stream& s);
    /// The same, with the 32-bit number stored after the identifier, in one read: the stream ends
    /// where the two reads would have left it (a short read where its bytes ended).
    bool ReadClassIdAndInt32(CL_Stream& s, int32_t& v);

private:
    bool AskPreChangeClients();
    void RunChangeClients();

    CL_ClientRecord* clients = nullptr;
};

/// Two objects of derived classes compare through the virtual operations. Without these, the
/// member operator==(const CL_Object&) and its reversed form would be equally good candidates for
/// two objects of one derived class, and C++20 calls that ambiguous.
template <class L, class R>
requires std::derived_from<L, CL_Object> && std::derived_from<R, CL_Object>
bool operator==(const L& l, const R& r) {
    return static_cast<const CL_Object&>(l) == static_cast<const CL_Object&>(r);
}
template <class L, class R>
requires std::derived_from<L, CL_Object> && std::derived_from<R, CL_Object>
bool operator!=(const L& l, const R& r) {
    return static_cast<const CL_Object&>(l) != static_cast<const CL_Object&>(r);
}

std::ostream& operator<<(std::ostream& s, const CL_Object& o);
std::istream& operator>>(std::istream& s, CL_Object& o);

#endif
