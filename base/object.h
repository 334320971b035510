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
    /// An object without clients.
    CL_Object() = default;
    /// A copy starts without clients: they belong to the original.
    CL_Object(const CL_Object&) {}

    /// The virtual operations keep this order; derived classes append theirs after WriteTo.
    virtual ~CL_Object(); // 0
    /// The class's name, for diagnostics and text forms.
    virtual const char* ClassName() const; // 1
    /// The class identifier that stored forms carry and the class registry knows.
    virtual long ClassId() const; // 2
    /// A new copy allocated with new; null when out of memory or not supported (reported).
    virtual CL_Object* Clone() const; // 3
    /// Ordering; here by address.
    virtual bool operator<(const CL_Object& o) const; // 4
    /// Equality; here identity.
    virtual bool operator==(const CL_Object& o) const; // 5
    /// == or <.
    virtual bool operator<=(const CL_Object& o) const; // 6
    /// Not <=.
    virtual bool operator>(const CL_Object& o) const; // 7
    /// Not <.
    virtual bool operator>=(const CL_Object& o) const; // 8
    /// Not ==.
    virtual bool operator!=(const CL_Object& o) const; // 9
    /// Three-way comparison, -1, 0 or 1; here from == and <.
    virtual short Compare(const CL_Object& o) const; // 10
    /// Applies op to Compare() for an object of the same class (by address for another class);
    /// CmpPrefix and CmpContains compare the text forms.
    virtual bool CompareWith(const CL_Object& o, CL_CompareOp op) const; // 11
    /// Applies op to this object's text form and s.
    virtual bool CompareWith(const CL_String& s, CL_CompareOp op) const; // 12
    /// Assignment from an arbitrary object. This is also CL_Object's copy assignment, so a
    /// derived class that is assignable declares its own typed operator= and never calls this
    /// one (assignment leaves the target's clients in place).
    virtual CL_Object& operator=(const CL_Object& o); // 13
    /// The text form (not supported here: reported, empty).
    virtual CL_String AsString() const; // 14
    /// Writes the text form to s.
    virtual void PrintOn(std::ostream& s) const; // 15
    /// Reads the object from a text stream (not supported here: reported).
    virtual void FromStream(std::istream& s); // 16
    /// The size in bytes of the stored form (0 here).
    virtual long StorableSize() const; // 17
    /// Replaces the contents with the stored form read from s (not supported here: reported).
    virtual bool ReadFrom(CL_Stream& s); // 18
    /// Writes the stored form to s (not supported here: reported).
    virtual bool WriteTo(CL_Stream& s) const; // 19

    /// Change protocol. The client sets keep their own copies of the bindings.
    bool AddClient(const CL_Binding& b);
    /// Removes a change client equal to b.
    bool RemoveClient(const CL_Binding& b);
    /// A change client equal to b is registered.
    bool HasClient(const CL_Binding& b) const;
    /// The registered change client equal to b, or null; its value may be changed in place.
    CL_Binding* HeldClient(const CL_Binding& b) const;
    /// Registers b to approve or refuse each change before it is made.
    bool AddPreChangeClient(const CL_Binding& b);
    /// Removes a pre-change client equal to b.
    bool RemovePreChangeClient(const CL_Binding& b);
    /// A pre-change client equal to b is registered.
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

/// Writes o's text form (PrintOn).
std::ostream& operator<<(std::ostream& s, const CL_Object& o);
/// Reads o from the text stream (FromStream).
std::istream& operator>>(std::istream& s, CL_Object& o);

#endif
