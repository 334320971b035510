// Opens a slotted file over arbitrary bytes and works on it: walks with FirstRecord/NextRecord
// and the iterator, checks handles, adds, allocates, modifies and deletes records, reads and
// writes the user header, and writes the header back when it closes. Whatever the bytes,
// nothing may crash, hang or read outside a buffer; a file that is not a slotted file is refused
// through the fatal report (declined here, so the object lives on and must fail cleanly).
//
// The first input byte chooses which handles are probed; the rest is the file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytarray.h"
#include "base/memory.h"
#include "base/slotfile.h"
#include "base/stream.h"

namespace {

bool Quiet(const char*) {
    return true;
}
bool Decline(const char*) {
    return false;
}

// A byte stream that refuses to grow past a few megabytes, so that an allocation far into the
// file fails like a full disk instead of exhausting the fuzzer's memory.
class BoundedStream : public CL_ByteStream {
public:
    explicit BoundedStream(CL_ByteString& b) : CL_ByteStream(b) {}
    bool Write(const unsigned char* buf, long n) override {
        if (Offset() + n > kMax)
            return false;
        return CL_ByteStream::Write(buf, n);
    }
    bool ChangeSize(long size) override { return size <= kMax && CL_ByteStream::ChangeSize(size); }

private:
    static constexpr long kMax = 8L << 20;
};

constexpr long kMaxSteps = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    SetWarningHook(Quiet);
    SetFatalHook(Decline);
    const uint8_t probe = data[0];
    CL_ByteString bytes(data + 1, static_cast<long>(size - 1));
    BoundedStream stream(bytes);
    {
        CL_PrivateSlottedFile file(stream, true);
        const long length = file.RecordLength();
        if (length > 0 && length <= (1L << 16)) {
            std::vector<unsigned char> buffer(static_cast<size_t>(length), 0xA5);
            long steps = 0, first = 0;
            for (long h = file.FirstRecord(buffer.data()); h != 0 && steps < kMaxSteps;
                 h = file.NextRecord(h, buffer.data()), ++steps)
                if (first == 0)
                    first = h;
            CL_SlottedFileIterator it(file);
            it.Reset();
            steps = 0;
            while (it.Next(buffer.data()) != 0 && ++steps < kMaxSteps) {
            }
            const long probes[] = {0x40000000L | (probe << 16) | probe, 0x50000000L | probe,
                                   0x40000000L | (long(probe) << 22), first};
            for (long h : probes) {
                file.IsValid(h);
                file.RetrieveRecord(h, buffer.data());
            }
            (void)file.SlotsAllocated();
            const long added = file.AddRecord(buffer.data());
            file.ModifyRecord(added, buffer.data());
            const long allocated = file.AllocateRecord();
            if (probe & 1)
                file.DeleteRecord(first);
            file.DeleteRecord(added);
            file.DeleteRecord(allocated);
            std::vector<unsigned char> user(40000, 0);
            file.ReadHeader(user.data());
            if (probe & 2)
                file.WriteHeader(user.data());
        }
    }
    return 0;
}
