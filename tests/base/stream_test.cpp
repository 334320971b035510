#include "base/stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/bitset.h"
#include "base/bytarray.h"
#include "base/integer.h"
#include "base/map.h"
#include "base/string.h"
#include "tests/base/watcher.h"

using kova_test::Reports;
using kova_test::Watcher;

namespace {

using B = std::vector<unsigned char>;

B Bytes(const CL_ByteString& s) {
    B v(static_cast<size_t>(s.Size()));
    if (!v.empty())
        s.CopyTo(v.data(), s.Size(), 0);
    return v;
}

CL_ByteString FromBytes(const B& b) {
    return CL_ByteString(b.data(), static_cast<long>(b.size()));
}

} // namespace

TEST(ByteStream, RawReadsWritesAndSeeks) {
    CL_ByteString bytes(6);
    CL_ByteStream s(bytes);
    unsigned char buf[10];

    ASSERT_TRUE(s.SeekTo(4));
    EXPECT_EQ(s.Read(buf, 10), 2);
    EXPECT_EQ(s.Offset(), 6);
    EXPECT_EQ(s.Read(buf, 10), 0);
    EXPECT_TRUE(s.Eof());

    unsigned char three[] = {1, 2, 3};
    s.SeekTo(5);
    EXPECT_TRUE(s.Write(three, 3));
    EXPECT_EQ(bytes.Size(), 8);
    EXPECT_FALSE(s.Write(three, -1));
    EXPECT_TRUE(s.Write(three, 0));

    CL_ByteString six(6);
    CL_ByteStream t(six);
    EXPECT_TRUE(t.SeekTo(100));
    EXPECT_EQ(t.Offset(), 100);
    EXPECT_EQ(six.Size(), 70);
    EXPECT_FALSE(t.SeekTo(-1));

    t.SeekTo(10);
    EXPECT_TRUE(t.SeekRelative(-50));
    EXPECT_EQ(t.Offset(), 0);
    EXPECT_TRUE(t.SeekToEnd());
    EXPECT_EQ(t.Offset(), 70);
    EXPECT_STREQ(t.ErrorString().Text(), "");
    EXPECT_EQ(t.Read(buf, -5), 0);
}

TEST(ByteStream, AWriteBeyondTheEndReadsZerosInTheGap) {
    // The byte string keeps old bytes in its spare room; a write past the end must not bring
    // them back into view, whether the string grows within its buffer or into a new one.
    for (const long room : {200L, 128L}) {
        CL_ByteString bytes(room);
        bytes.Fill('z');
        ASSERT_TRUE(bytes.ChangeSize(60));
        CL_ByteStream s(bytes);
        ASSERT_TRUE(s.SeekTo(130));
        const unsigned char two[] = {'A', 'B'};
        ASSERT_TRUE(s.Write(two, 2));
        ASSERT_EQ(bytes.Size(), 132) << room;
        B expected(60, 'z');
        expected.resize(130, 0);
        expected.push_back('A');
        expected.push_back('B');
        EXPECT_EQ(Bytes(bytes), expected) << room;
    }
}

TEST(ByteStream, ReadOnlyStreamRefusesChanges) {
    CL_ByteString bytes(4);
    CL_ByteStream s(static_cast<const CL_ByteString&>(bytes));
    unsigned char one[] = {9};
    EXPECT_FALSE(s.Write(one, 1));
    EXPECT_FALSE(s.SeekTo(10));
    EXPECT_FALSE(s.ChangeSize(1));
    EXPECT_EQ(bytes.Size(), 4);
    EXPECT_TRUE(s.SeekTo(4));
}

TEST(ObjectStream, IntegerRecordsAndReferences) {
    CL_ByteString bytes;
    CL_ByteStream s(bytes);
    CL_Integer five(5);
    ASSERT_TRUE(s.Write(five));
    EXPECT_EQ(Bytes(bytes), (B{0x4F, 0, 5, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0}));

    CL_ByteString remembered;
    CL_ByteStream r(remembered);
    r.RememberPointers();
    ASSERT_TRUE(r.Write(five));
    ASSERT_TRUE(r.Write(&five));
    ASSERT_TRUE(r.Write(static_cast<CL_Object*>(nullptr)));
    B expected{0x4F, 0, 5, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 0x52, 0, 6, 0, 0, 0, 0x4E, 0};
    EXPECT_EQ(Bytes(remembered), expected);

    // Reading back: one object built, the reference resolves to it, the null record is null.
    CL_ByteStream in(static_cast<const CL_ByteString&>(remembered));
    CL_Object* a = nullptr;
    CL_Object* b = nullptr;
    CL_Object* c = &five;
    ASSERT_TRUE(in.Read(a));
    ASSERT_TRUE(in.Read(b));
    ASSERT_TRUE(in.Read(c));
    std::unique_ptr<CL_Object> owned(a);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(c, nullptr);
    EXPECT_STREQ(a->ClassName(), "CL_Integer");
    EXPECT_EQ(static_cast<CL_Integer*>(a)->Value(), 5);
}

TEST(ObjectStream, WithoutRememberingEveryWriteIsAFullRecord) {
    CL_ByteString bytes;
    CL_ByteStream s(bytes);
    CL_Integer seven(7);
    s.Write(seven);
    s.Write(seven);
    EXPECT_EQ(bytes.Size(), 28);
    s.SeekTo(0);
    CL_Object* a = nullptr;
    CL_Object* b = nullptr;
    ASSERT_TRUE(s.Read(a));
    ASSERT_TRUE(s.Read(b));
    std::unique_ptr<CL_Object> oa(a), ob(b);
    EXPECT_NE(a, b);

    // Forgetting starts a fresh identity: the next write is a full record again.
    s.RememberPointers();
    s.SeekToEnd();
    s.Write(seven);
    s.ForgetPointers();
    s.RememberPointers();
    long before = bytes.Size();
    s.Write(seven);
    EXPECT_EQ(bytes.Size() - before, 14);
}

TEST(ObjectStream, ReadIntoAnExistingObject) {
    Reports reports;
    CL_ByteString bytes;
    CL_ByteStream s(bytes);
    CL_Integer five(5);
    s.Write(five);
    s.SeekTo(0);
    CL_Integer target;
    Watcher w;
    w.Watch(target);
    ASSERT_TRUE(s.Read(static_cast<CL_Object&>(target)));
    EXPECT_EQ(target.Value(), 5);
    EXPECT_EQ(w.changes, 1);

    struct Case {
        B bytes;
        const char* warning;
    };
    const Case cases[] = {
        {{0x52, 0, 6, 0, 0, 0}, "CL_Stream::Read: reading object, found pointer"},
        {{0x4E, 0}, "CL_Stream::Read: invalid flag: 78"},
        {{0x41, 0}, "CL_Stream::Read: invalid flag: 65"},
        {{0x4F}, ""},
    };
    for (const Case& c : cases) {
        CL_ByteString in = FromBytes(c.bytes);
        CL_ByteStream cs(static_cast<const CL_ByteString&>(in));
        size_t seen = reports.Count();
        EXPECT_FALSE(cs.Read(static_cast<CL_Object&>(target)));
        if (c.warning[0] != '\0')
            EXPECT_EQ(reports.Last(), c.warning);
        else
            EXPECT_EQ(reports.Count(), seen);
    }
    EXPECT_EQ(target.Value(), 5);

    // A stored integer read into a byte string: the second identifier does not match, so
    // nothing changes.
    CL_ByteString other(3);
    s.SeekTo(0);
    EXPECT_FALSE(s.Read(static_cast<CL_Object&>(other)));
    EXPECT_EQ(other.Size(), 3);
}

TEST(ObjectStream, AFailedReadLeavesTheStreamWhereItsReadsEnded) {
    // Records and stored forms are read several numbers at a time; a refused or short one still
    // leaves the stream where reading it number by number would have: just after a flag that is
    // not an object's, back before a class identifier that does not match, at the end of the
    // bytes on a short read.
    struct Case {
        const char* what;
        B bytes;
        long offset;
    };
    const Case cases[] = {
        {"pointer record", {0x52, 0, 6, 0, 0, 0}, 2},
        {"invalid flag", {0x41, 0, 1, 2, 3, 4, 5}, 2},
        {"short class identifier", {0x4F, 0, 5, 0}, 4},
        {"another class", {0x4F, 0, 5, 0, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0}, 6},
        {"another class, short", {0x4F, 0, 5, 0, 0, 0, 8, 0, 0, 0, 7}, 6},
        {"short stored identifier", {0x4F, 0, 5, 0, 0, 0, 5, 0}, 8},
        {"short value", {0x4F, 0, 5, 0, 0, 0, 5, 0, 0, 0, 1, 0}, 12},
    };
    Reports reports;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CL_ByteString in = FromBytes(c.bytes);
        CL_ByteStream s(static_cast<const CL_ByteString&>(in));
        CL_Integer target(3);
        Watcher w;
        w.Watch(target);
        EXPECT_FALSE(s.Read(static_cast<CL_Object&>(target)));
        EXPECT_EQ(s.Offset(), c.offset);
        EXPECT_EQ(target.Value(), 3);
        EXPECT_EQ(w.changes, 0);
    }
    // A string's stored form read as such: the identifier of another class is put back.
    CL_ByteString in = FromBytes({5, 0, 0, 0, 2, 0, 0, 0, 'a', 0});
    CL_ByteStream s(static_cast<const CL_ByteString&>(in));
    CL_String text("kept");
    EXPECT_FALSE(text.ReadFrom(s));
    EXPECT_EQ(s.Offset(), 0);
    EXPECT_STREQ(text.Text(), "kept");
}

namespace {

// An integer whose stored form carries one more number: it must not be written or read as a
// plain integer record.
class TaggedInteger : public CL_Integer {
public:
    explicit TaggedInteger(long v = 0) : CL_Integer(v) {}
    bool WriteTo(CL_Stream& s) const override { return CL_Integer::WriteTo(s) && s.WriteInt32(77); }
    bool ReadFrom(CL_Stream& s) override {
        int32_t tag = 0;
        return CL_Integer::ReadFrom(s) && s.ReadInt32(tag) && tag == 77;
    }
};

} // namespace

TEST(ObjectStream, IntegerRecordsInOneTransferKeepTheProtocolAndTheStoredForm) {
    // The stored form of an integer record, byte for byte.
    CL_ByteString bytes;
    CL_ByteStream s(bytes);
    CL_Integer v(-2);
    ASSERT_TRUE(s.Write(v));
    EXPECT_EQ(Bytes(bytes), (B{0x4F, 0, 5, 0, 0, 0, 5, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));

    // A derived class keeps its own stored form both ways.
    TaggedInteger tagged(9);
    ASSERT_TRUE(s.Write(tagged));
    EXPECT_EQ(bytes.Size(), 14 + 18);
    // An integer record followed by other bytes, read in sequence.
    ASSERT_TRUE(s.Write(v));
    s.SeekTo(0);
    CL_Integer a;
    TaggedInteger b;
    CL_Integer c;
    ASSERT_TRUE(s.Read(static_cast<CL_Object&>(a)));
    ASSERT_TRUE(s.Read(static_cast<CL_Object&>(b)));
    ASSERT_TRUE(s.Read(static_cast<CL_Object&>(c)));
    EXPECT_EQ(a.Value(), -2);
    EXPECT_EQ(b.Value(), 9);
    EXPECT_EQ(c.Value(), -2);
    EXPECT_TRUE(s.Eof());

    // A refused change asks once and leaves the stream after the flag and identifier, as
    // CL_Integer::ReadFrom does; an approved one asks once and notifies once.
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        s.SeekTo(0);
        CL_Integer target(3);
        Watcher w;
        w.Guard(target, answer);
        w.Watch(target);
        EXPECT_EQ(s.Read(static_cast<CL_Object&>(target)), answer);
        EXPECT_EQ(w.approvals, 1);
        EXPECT_EQ(w.changes, answer ? 1 : 0);
        EXPECT_EQ(target.Value(), answer ? -2 : 3);
        EXPECT_EQ(s.Offset(), answer ? 14 : 6);
    }
}

TEST(ObjectStream, StringsOfEveryLengthRoundTripInTheirStoredForm) {
    // Short strings go out in one write, long ones in two; the stored form is the same.
    for (const long length : {0L, 1L, 247L, 248L, 249L, 5000L}) {
        const CL_String text(std::string(static_cast<size_t>(length), 'x').c_str());
        CL_ByteString bytes;
        CL_ByteStream out(bytes);
        ASSERT_TRUE(out.Write(text)) << length;
        B expected{0x4F, 0, 6, 0, 0, 0, 6, 0, 0, 0};
        const long n = length + 1;
        for (int k = 0; k < 4; k++)
            expected.push_back(static_cast<unsigned char>(n >> (8 * k)));
        expected.insert(expected.end(), static_cast<size_t>(length), 'x');
        expected.push_back(0);
        EXPECT_EQ(Bytes(bytes), expected) << length;
        CL_ByteStream in(static_cast<const CL_ByteString&>(bytes));
        CL_String back;
        ASSERT_TRUE(in.Read(static_cast<CL_Object&>(back))) << length;
        EXPECT_EQ(back.Length(), length);
        EXPECT_EQ(in.Offset(), bytes.Size());
    }
}

TEST(ObjectStream, PointerReadsOfBadRecords) {
    Reports reports;
    struct Case {
        const char* what;
        B bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"half a flag", {0x4F}},
        {"invalid flag", {0x41, 0}},
        {"negative reference", {0x52, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"reference never read", {0x52, 0, 6, 0, 0, 0}},
        {"short reference", {0x52, 0, 6}},
        {"unregistered class", {0x4F, 0, 99, 0, 0, 0, 99, 0, 0, 0}},
        {"short class identifier", {0x4F, 0, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CL_ByteString in = FromBytes(c.bytes);
        CL_ByteStream s(static_cast<const CL_ByteString&>(in));
        CL_Object* p = nullptr;
        EXPECT_FALSE(s.Read(p));
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(reports.Last(), "CL_Stream::Read: invalid flag: 65");

    // An object whose stored form fails: the new object is handed to the caller.
    B truncated{0x4F, 0, 5, 0, 0, 0, 5, 0, 0, 0, 1};
    CL_ByteString in = FromBytes(truncated);
    CL_ByteStream s(static_cast<const CL_ByteString&>(in));
    CL_Object* p = nullptr;
    EXPECT_FALSE(s.Read(p));
    ASSERT_NE(p, nullptr);
    delete p;
}

TEST(ObjectStream, NestingIsBounded) {
    // An integer-pointer map whose value is a map whose value is a map ... far deeper than any
    // real graph; reading stops at the nesting limit instead of exhausting the stack.
    B bytes;
    const int levels = 5000;
    for (int i = 0; i < levels; i++) {
        B record{0x4F, 0, 14, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.push_back(0x4E);
    bytes.push_back(0);
    CL_ByteString in = FromBytes(bytes);

    struct Collecting : CL_ByteStream {
        explicit Collecting(const CL_ByteString& b) : CL_ByteStream(b) {}
        std::vector<std::unique_ptr<CL_Object>> built;
        CL_Object* BuildObject() override {
            CL_Object* o = CL_ByteStream::BuildObject();
            if (o != nullptr)
                built.emplace_back(o);
            return o;
        }
    };
    Collecting s(in);
    CL_Object* p = nullptr;
    EXPECT_FALSE(s.Read(p));
    EXPECT_EQ(static_cast<long>(s.built.size()), CL_Stream::MaxNesting);

    // Within the limit the same shape reads back whole.
    B shallow;
    for (int i = 0; i < 3; i++) {
        B record{0x4F, 0, 14, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        shallow.insert(shallow.end(), record.begin(), record.end());
    }
    shallow.push_back(0x4E);
    shallow.push_back(0);
    CL_ByteString in2 = FromBytes(shallow);
    Collecting s2(in2);
    p = nullptr;
    EXPECT_TRUE(s2.Read(p));
    EXPECT_EQ(s2.built.size(), 3u);
}

TEST(ObjectStream, GraphWithSharedPointersRoundTrips) {
    CL_Integer shared(42);
    CL_IntPtrMap map;
    map.Add(1, &shared);
    map.Add(2, &shared);
    map.Add(3, nullptr);

    CL_ByteString bytes;
    CL_ByteStream out(bytes);
    out.RememberPointers();
    ASSERT_TRUE(out.Write(map));

    CL_ByteStream in(static_cast<const CL_ByteString&>(bytes));
    CL_Object* p = nullptr;
    ASSERT_TRUE(in.Read(p));
    std::unique_ptr<CL_Object> owned(p);
    auto* back = dynamic_cast<CL_IntPtrMap*>(p);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Size(), 3);
    EXPECT_NE((*back)[1], nullptr);
    EXPECT_EQ((*back)[1], (*back)[2]);
    EXPECT_EQ((*back)[3], nullptr);
    EXPECT_TRUE(*(*back)[1] == shared);
    delete (*back)[1];
}
