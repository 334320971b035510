// Drives the object stream's readers with arbitrary bytes: Read(CL_Object*&), Read(CL_Object&)
// and every registered class's ReadFrom, with the class registry in place. Whatever the input,
// nothing may crash, read outside the buffer, allocate beyond what the input can justify or
// recurse without bound; what was read is written back out again.
//
// The first input byte chooses the reader; the rest is the stream. Modes 192 to 239 read a
// registered class's stored form directly, 240 to 255 one of the unregistered sets and sequences.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "base/bytarray.h"
#include "base/classid.h"
#include "base/memory.h"
#include "base/object.h"
#include "base/sequence.h"
#include "base/set.h"
#include "base/stream.h"
#include "base/strgset.h"

namespace {

// Identifiers of the registered classes.
const long registered[] = {5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 19, 21, 23, 24, 25, 27, 28};
constexpr size_t registeredCount = sizeof registered / sizeof registered[0];

bool Quiet(const char*) {
    return true;
}
bool Decline(const char*) {
    return false;
}

// Keeps every object the stream builds, so that each is deleted exactly once at the end:
// pointer containers read from the stream do not own what they point to.
class CollectingStream : public CL_ByteStream {
public:
    explicit CollectingStream(const CL_ByteString& b) : CL_ByteStream(b) {}
    ~CollectingStream() override {
        for (CL_Object* o : built)
            delete o;
    }
    CL_Object* BuildObject() override {
        CL_Object* o = CL_ByteStream::BuildObject();
        if (o != nullptr)
            built.push_back(o);
        return o;
    }
    std::vector<CL_Object*> built;
};

// Writes a read object back out: its stored form must be writable whatever state it is in.
void WriteBack(const CL_Object& o) {
    CL_ByteString out;
    CL_ByteStream s(out);
    s.RememberPointers();
    s.Write(o);
}

CL_Object* Make(long id) {
    CL_Creator creator = CL_ClassRegistrar::Lookup(id);
    return creator != nullptr ? creator() : nullptr;
}

// Makes each member of an object set from the object layer, as a program's builder would.
class RecordBuilder : public CL_ObjectBuilder {
public:
    CL_Object* BuildFrom(CL_Stream& s) override {
        CL_Object* p = nullptr;
        return s.Read(p) ? p : nullptr;
    }
};
RecordBuilder recordBuilder;

// Readers of classes that the registry does not build (their identifiers are shared or
// unregistered), chosen by the modes from 240 on.
CL_Object* MakeUnregistered(unsigned char mode) {
    switch (mode % 4) {
    case 0:
        return new (std::nothrow) CL_StringSet;
    case 1:
        return new (std::nothrow) CL_Set<CL_Object*>;
    case 2:
        return new (std::nothrow) CL_Sequence<long>;
    default:
        return new (std::nothrow) CL_ObjectSet(&recordBuilder);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool hooked = [] {
        SetWarningHook(Quiet);
        SetFatalHook(Decline);
        return true;
    }();
    (void)hooked;
    if (size == 0)
        return 0;
    const unsigned char mode = data[0];
    CL_ByteString bytes(data + 1, static_cast<long>(size - 1));
    CollectingStream s(bytes);

    if (mode < 128) {
        // A run of pointer records, as a program reads a stored graph.
        for (int i = 0; i < 64 && !s.Eof(); i++) {
            CL_Object* p = nullptr;
            bool ok = s.Read(p);
            if (ok && p != nullptr)
                WriteBack(*p);
            if (!ok)
                break;
        }
    } else if (mode < 192) {
        // One object record read into an existing object of a registered class.
        CL_Object* target = Make(registered[mode % registeredCount]);
        if (target != nullptr) {
            if (s.Read(*target))
                WriteBack(*target);
            delete target;
        }
    } else {
        // A class's own stored form, read directly.
        CL_Object* target =
            mode >= 240 ? MakeUnregistered(mode) : Make(registered[mode % registeredCount]);
        if (target != nullptr) {
            if (target->ReadFrom(s))
                WriteBack(*target);
            delete target;
        }
    }
    return 0;
}
