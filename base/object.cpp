/*
 * Gives every library object default behaviour. Comparison is identity-based and built from two
 * virtual primitives, == and <, from which the other operators and Compare follow. Text and stored
 * forms report themselves unsupported. Clients live in a CL_ClientRecord that an object allocates
 * on its first registration and frees in its destructor. ApproveChange and NotifyClients skip the
 * private helpers when no record exists, so those helpers may dereference it unchecked.
 */
#include "base/object.h"

#include <cstdint>
#include <istream>
#include <new>
#include <ostream>

#include "base/binding.h"
#include "base/clntset.h"
#include "base/memory.h"
#include "base/stream.h"
#include "base/string.h"

// Both client sets are made together on the first registration of either kind. Members are
// destroyed in reverse order, so the pre-change set goes first.
// Change clients are common (every string of a shown model has one); pre-change clients are
// rare, so their set is made only for the objects that get one.
struct CL_ClientRecord {
    CL_ClientRecord() = default;
    CL_ClientRecord(const CL_ClientRecord&) = delete;
    CL_ClientRecord& operator=(const CL_ClientRecord&) = delete;
    // Deleting null does nothing, so a record that never got a pre-change set is freed the same
    // way.
    ~CL_ClientRecord() { delete preChangeClients; }

    CL_ClientSet changeClients;
    CL_ClientSet* preChangeClients = nullptr;
};

namespace {

// Compares numeric addresses, which orders any two objects, where the built-in < on pointers to
// unrelated objects is unspecified.
bool AtLowerAddress(const CL_Object* a, const CL_Object* b) {
    return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
}

} // namespace

CL_Object::~CL_Object() {
    delete clients;
}

const char* CL_Object::ClassName() const {
    return "CL_Object";
}

long CL_Object::ClassId() const {
    return 1;
}

CL_Object* CL_Object::Clone() const {
    ReportNotImplemented("Clone");
    return nullptr;
}

bool CL_Object::operator<(const CL_Object& o) const {
    return AtLowerAddress(this, &o);
}

bool CL_Object::operator==(const CL_Object& o) const {
    return this == &o;
}

bool CL_Object::operator<=(const CL_Object& o) const {
    // Built from the virtual == and <, so a class overriding only those two gets consistent <=, >,
    // >= and !=.
    return *this == o || *this < o;
}

bool CL_Object::operator>(const CL_Object& o) const {
    return !(*this <= o);
}

bool CL_Object::operator>=(const CL_Object& o) const {
    return !(*this < o);
}

bool CL_Object::operator!=(const CL_Object& o) const {
    return !(*this == o);
}

short CL_Object::Compare(const CL_Object& o) const {
    if (*this == o)
        return 0;
    return *this < o ? -1 : 1;
}

bool CL_Object::CompareWith(const CL_Object& o, CL_CompareOp op) const {
    short r;
    // Compare is used only between objects of one class; across classes the address order decides,
    // so an object at a lower address is CmpLess than any object of another class at a higher one,
    // whatever their contents.
    if (o.ClassId() == ClassId())
        r = Compare(o);
    else
        r = AtLowerAddress(this, &o) ? -1 : 1;
    switch (op) {
    case CmpEqual:
        return r == 0;
    case CmpLess:
        return r < 0;
    case CmpGreater:
        return r > 0;
    case CmpLessOrEqual:
        return r <= 0;
    case CmpGreaterOrEqual:
        return r >= 0;
    case CmpNotEqual:
        return r != 0;
    // Prefix and containment have no meaning for an ordering, so both operands fall back to their
    // text forms.
    case CmpPrefix:
    case CmpContains:
        return AsString().CompareWith(o.AsString(), op);
    }
    // Reached only for op values above 7, which the one-byte underlying type allows.
    ReportWarning("CL_Object::CompareWith: bad operator %d", static_cast<int>(op));
    return false;
}

bool CL_Object::CompareWith(const CL_String& s, CL_CompareOp op) const {
    return AsString().CompareWith(s, op);
}

CL_Object& CL_Object::operator=(const CL_Object&) {
    ReportNotImplemented("op= (const CL_Object&)");
    return *this;
}

CL_String CL_Object::AsString() const {
    ReportNotImplemented("CL_Object::AsString");
    return CL_String();
}

void CL_Object::PrintOn(std::ostream& s) const {
    CL_String text = AsString();
    s.write(text.Text(), text.Length());
}

void CL_Object::FromStream(std::istream&) {
    ReportNotImplemented("FromStream (istream&)");
}

long CL_Object::StorableSize() const {
    return 0;
}

bool CL_Object::ReadFrom(CL_Stream&) {
    ReportNotImplemented("ReadFrom");
    return false;
}

bool CL_Object::WriteTo(CL_Stream&) const {
    ReportNotImplemented("WriteTo");
    return false;
}

static bool MakeClientRecord(CL_ClientRecord*& clients) {
    if (clients == nullptr)
        clients = new (std::nothrow) CL_ClientRecord;
    return clients != nullptr;
}

bool CL_Object::AddClient(const CL_Binding& b) {
    // Making the record also constructs the change set, so Add can follow at once; its answer is
    // the call's answer.
    return MakeClientRecord(clients) && clients->changeClients.Add(b);
}

bool CL_Object::RemoveClient(const CL_Binding& b) {
    return clients != nullptr && clients->changeClients.Remove(b);
}

bool CL_Object::HasClient(const CL_Binding& b) const {
    return clients != nullptr && clients->changeClients.Includes(b);
}

CL_Binding* CL_Object::HeldClient(const CL_Binding& b) const {
    return clients != nullptr ? clients->changeClients.Held(b) : nullptr;
}

bool CL_Object::AddPreChangeClient(const CL_Binding& b) {
    if (!MakeClientRecord(clients))
        return false;
    if (clients->preChangeClients == nullptr)
        clients->preChangeClients = new (std::nothrow) CL_ClientSet;
    // A failed set allocation keeps the record, so existing change clients stay registered and a
    // later call can retry.
    return clients->preChangeClients != nullptr && clients->preChangeClients->Add(b);
}

bool CL_Object::RemovePreChangeClient(const CL_Binding& b) {
    return clients != nullptr && clients->preChangeClients != nullptr &&
           clients->preChangeClients->Remove(b);
}

bool CL_Object::HasPreChangeClient(const CL_Binding& b) const {
    return clients != nullptr && clients->preChangeClients != nullptr &&
           clients->preChangeClients->Includes(b);
}

bool CL_Object::AskPreChangeClients() {
    // Reached only from ApproveChange once a record exists; a record without a pre-change set
    // approves every change.
    return clients->preChangeClients == nullptr || clients->preChangeClients->AllApprove(*this);
}

void CL_Object::RunChangeClients() {
    // Reached only through NotifyClients with a record present, and every record has a change set.
    clients->changeClients.InvokeAll(*this);
}

void CL_Object::ReportNotImplemented(const char* method) const {
    ReportWarning("Class '%s' does not implement method '%s'\n", ClassName(),
                  method != nullptr ? method : "");
}

bool CL_Object::CheckClass(const CL_Object& o, const char* context) const {
    if (o.ClassId() == ClassId())
        return true;
    ReportWarning("%s: Invalid class '%s'", context != nullptr ? context : "", o.ClassName());
    return false;
}

bool CL_Object::ReadClassIdAndInt32(CL_Stream& s, int32_t& v) {
    unsigned char bytes[8];
    // got counts the bytes actually delivered, fewer than 8 near the stream's end.
    const long got = s.Read(bytes, 8);
    if (got < 4)
        return false;
    // Only an identifier mismatch rewinds, by got bytes; a read under 4 bytes, or a matching
    // identifier without its number, leaves the stream after what was read.
    if (static_cast<long>(CL_Stream::GetInt32(bytes)) != ClassId()) {
        s.SeekRelative(-got);
        return false;
    }
    if (got < 8)
        return false;
    v = CL_Stream::GetInt32(bytes + 4);
    return true;
}

bool CL_Object::ReadAndCheckClassId(CL_Stream& s) {
    unsigned char bytes[4];
    if (s.Read(bytes, 4) < 4)
        return false;
    // Assembled little-endian, then sign-extended through int32_t, so the bytes ff ff ff ff equal
    // a ClassId of -1.
    const std::uint32_t raw = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                              std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    if (static_cast<long>(static_cast<std::int32_t>(raw)) == ClassId())
        return true;
    s.SeekRelative(-4);
    return false;
}

std::ostream& operator<<(std::ostream& s, const CL_Object& o) {
    o.PrintOn(s);
    return s;
}

std::istream& operator>>(std::istream& s, CL_Object& o) {
    o.FromStream(s);
    return s;
}
