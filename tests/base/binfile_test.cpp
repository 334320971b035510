/*
 * Exercises CL_BinaryFile on real files in a scratch folder made for each test. Covered:
 * constructor failures and the prefixes of their error text, refusal of a read-only file, and
 * emptying on create. Also covered: raw writes, reads, seeks and resizing, refusal without the
 * write flag or under a Watcher veto, CL_String objects written and read back, and close followed
 * by reopen. The Watcher counts change notifications.
 */
#include "base/binfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/string.h"
#include "watcher.h"

namespace {

using kova_test::Watcher;

// Only the start of each error text is compared, so whatever follows its last ": " is left out.
bool StartsWith(const CL_String& text, const std::string& prefix) {
    return CL_String(prefix.c_str()).IsPrefixOf(text.Text());
}

// A scratch folder per test, removed afterwards.
class BinaryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array. A failed
        // ASSERT in SetUp stops the test.
        char pattern[] = "/tmp/kova_binfile_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // Removes the folder and everything made in it through the shell.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string Path(const char* name) const { return dir + "/" + name; }
    void MakeFile(const std::string& path, const std::string& content) const {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the file is opened.
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string dir;
};

TEST_F(BinaryFileTest, ConstructorFailuresLeaveTheFileClosedWithTheirText) {
    const std::string missing = Path("missing");
    CL_BinaryFile absent(missing.c_str(), CL_FileRead);
    EXPECT_FALSE(absent.IsOpen());
    EXPECT_TRUE(
        StartsWith(absent.ErrorString(),
                   ("File '" + missing + "': BinaryFile constructor: file does not exist: ")))
        << absent.ErrorString().Text();

    const std::string plain = Path("plain");
    MakeFile(plain, "abc");
    CL_BinaryFile noFlags(plain.c_str(), 0);
    EXPECT_FALSE(noFlags.IsOpen());
    EXPECT_TRUE(StartsWith(
        noFlags.ErrorString(),
        ("File '" + plain + "': BinaryFile constructor: invalid  flags parameter 0x0000: ")
            .c_str()))
        << noFlags.ErrorString().Text();

    const std::string inMissingDir = Path("no/such/file");
    CL_BinaryFile create(inMissingDir.c_str(), CL_FileCreate | CL_FileWrite);
    EXPECT_FALSE(create.IsOpen());
    EXPECT_TRUE(StartsWith(create.ErrorString(),
                           "File '" + inMissingDir + "': BinaryFile constructor: create failed: "));
}

TEST_F(BinaryFileTest, AFileWithoutWriteAccessIsRefused) {
    // The superuser can write any file, so no refusal could be observed. Mode 0400 leaves the
    // owner read access only. Even a read-only open is refused, and the text reported is "file
    // does not exist".
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may write every file";
    const std::string path = Path("readonly");
    MakeFile(path, "abc");
    chmod(path.c_str(), 0400);
    CL_BinaryFile f(path.c_str(), CL_FileRead);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_NE(f.ErrorString().Find("BinaryFile constructor: file does not exist"), -1);
}

TEST_F(BinaryFileTest, CreateEmptiesAnExistingFile) {
    const std::string path = Path("f");
    MakeFile(path, "old contents");
    // CL_FileCreate truncates the old 12 bytes, so the file starts empty and at its end.
    CL_BinaryFile f(path.c_str(), CL_FileCreate | CL_FileRead | CL_FileWrite);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(f.Size(), 0);
    EXPECT_TRUE(f.Eof());
}

TEST_F(BinaryFileTest, ReadWriteSeekAndSize) {
    const std::string path = Path("f");
    CL_BinaryFile f(path.c_str(), CL_FileCreate | CL_FileRead | CL_FileWrite);
    ASSERT_TRUE(f.IsOpen());
    Watcher w;
    // Only writes and ChangeSize notify; reads and seeks do not. That gives 2 changes by the end.
    w.Watch(f);
    const unsigned char data[] = "0123456789";
    ASSERT_TRUE(f.Write(data, 10));
    EXPECT_EQ(f.Offset(), 10);
    ASSERT_TRUE(f.SeekTo(3));
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(f.Offset(), 3); // Size leaves the offset alone
    unsigned char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "3456");
    // Reading 4 bytes from offset 3 leaves the offset at 7, so moving back by 2 lands on 5.
    ASSERT_TRUE(f.SeekRelative(-2));
    EXPECT_EQ(f.Offset(), 5);
    ASSERT_TRUE(f.SeekToEnd());
    EXPECT_TRUE(f.Eof());
    ASSERT_TRUE(f.SeekTo(f.Size()));
    EXPECT_TRUE(f.Eof());
    // A read at the end answers 0, not an error.
    EXPECT_EQ(f.Read(buf, 4), 0);
    ASSERT_TRUE(f.ChangeSize(0));
    ASSERT_TRUE(f.SeekTo(0));
    EXPECT_EQ(f.Read(buf, 4), 0);
    EXPECT_EQ(w.changes, 2);
    // A negative offset makes lseek fail, and its text goes to ErrorString.
    EXPECT_FALSE(f.SeekTo(-1));
    EXPECT_NE(f.ErrorString().Find("BinaryFile::SeekTo: lseek call failed"), -1);
}

TEST_F(BinaryFileTest, WriteRefusedWithoutTheWriteFlagOrByAVeto) {
    const std::string path = Path("f");
    MakeFile(path, "abc");
    CL_BinaryFile reader(path.c_str(), CL_FileRead);
    ASSERT_TRUE(reader.IsOpen());
    const unsigned char x = 'x';
    EXPECT_FALSE(reader.Write(&x, 1));
    // A missing write flag refuses the write without setting any error text.
    EXPECT_EQ(reader.ErrorString(), CL_String());

    CL_BinaryFile writer(path.c_str(), CL_FileRead | CL_FileWrite);
    Watcher veto;
    // A Guard answering false vetoes both Write and ChangeSize, and the size stays at 3.
    veto.Guard(writer, false);
    EXPECT_FALSE(writer.Write(&x, 1));
    EXPECT_FALSE(writer.ChangeSize(0));
    EXPECT_EQ(writer.Size(), 3);
}

TEST_F(BinaryFileTest, ObjectsGoToDiskAndComeBack) {
    const std::string path = Path("objects");
    {
        CL_BinaryFile f(path.c_str(), CL_FileCreate | CL_FileWrite);
        ASSERT_TRUE(f.Write(CL_String("first")));
        ASSERT_TRUE(f.Write(CL_String("second")));
    }
    CL_BinaryFile f(path.c_str(), CL_FileRead);
    CL_String a, b;
    ASSERT_TRUE(f.Read(a));
    ASSERT_TRUE(f.Read(b));
    EXPECT_EQ(a, CL_String("first"));
    EXPECT_EQ(b, CL_String("second"));
    EXPECT_TRUE(f.Eof());
}

TEST_F(BinaryFileTest, ReopensAfterClose) {
    const std::string path = Path("f");
    CL_BinaryFile f(path.c_str(), CL_FileCreate | CL_FileRead | CL_FileWrite);
    // After _Close, Read answers a negative count. _Open clears the error text and starts again at
    // offset 0.
    f._Close();
    EXPECT_FALSE(f.IsOpen());
    unsigned char buf[4];
    EXPECT_LT(f.Read(buf, 4), 0);
    EXPECT_NE(f.ErrorString().Find("BinaryFile::Read: read call failed"), -1);
    ASSERT_TRUE(f._Open());
    EXPECT_EQ(f.ErrorString(), CL_String());
    EXPECT_EQ(f.Offset(), 0);
}

} // namespace
