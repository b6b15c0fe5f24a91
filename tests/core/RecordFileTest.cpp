// The record file: golden encodings, failure codes and messages, eof, locking,
// and that buffering never changes what a single transfer reports.
#include "core/storage/RecordFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class RecordFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string p = dir.file("rec.dat");

    // Runs op and returns the RecordFileError message, or "" when nothing was thrown.
    static std::string failure(const std::function<void()>& op)
    {
        try {
            op();
        } catch (const RecordFileError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(RecordFileTest, ValuesHaveTheirGoldenBytesAndReadBack)
{
    {
        RecordFile f;
        f.m_createAlways = true;
        f.open(p);
        f.write(std::string("abc"));
        f.write(std::string());
        f.writeInt32(-2);
        f.writeInt32(0x12345678);
        f.writeByte(0xE9);
        f.close();
    }
    EXPECT_EQ(dir.read("rec.dat"), std::string("\x03\0\0\0abc"
                                               "\0\0\0\0"
                                               "\xFE\xFF\xFF\xFF"
                                               "\x78\x56\x34\x12"
                                               "\xE9",
                                               20));
    RecordFile f;
    f.open(p);
    std::string s = "junk";
    f.read(s);
    EXPECT_EQ(s, "abc");
    f.read(s);
    EXPECT_EQ(s, "");
    EXPECT_EQ(f.readInt32(), -2);
    EXPECT_EQ(f.readInt32(), 0x12345678);
    EXPECT_EQ(f.readByte(), 0xE9);
    EXPECT_TRUE(f.eof());
}

TEST_F(RecordFileTest, LongestStringRoundTripsAndLongerOrNegativeLengthsFail)
{
    std::string longForm(maxRecordString, 'x');
    longForm[0] = 'a';
    longForm.back() = 'z';
    {
        RecordFile f;
        f.m_createAlways = true;
        f.open(p);
        f.write(longForm);
    }
    {
        RecordFile f;
        f.open(p);
        std::string s;
        f.read(s);
        EXPECT_EQ(s, longForm);
        EXPECT_TRUE(f.eof());
    }
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"60000", std::string("\x60\xEA\0\0", 4) + std::string(60000, 'x')},
        {"negative", std::string("\xFF\xFF\xFF\xFF", 4) + "abcd"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        dir.write("rec.dat", b.bytes);
        RecordFile f;
        f.open(p);
        f.m_errorCode = 77;
        std::string s;
        EXPECT_EQ(failure([&] { f.read(s); }), "NFile.Read(String) '" + p + "' Error ");
        EXPECT_EQ(f.m_errorCode, 77);
    }
}

// A short read reports 1, or 2 inside a string's body; what was there is
// consumed, so eof is true afterwards.
TEST_F(RecordFileTest, ShortReadsGiveTheirCodesAndMessages)
{
    const struct {
        const char* name;
        std::string bytes;
        std::function<void(RecordFile&)> op;
        std::string prefix;
        int code;
    } cases[] = {
        {"int from 2 bytes", "ab", [](RecordFile& f) { f.readInt32(); }, "NFile.Read '", 1},
        {"byte from nothing", "", [](RecordFile& f) { f.readByte(); }, "NFile.Read '", 1},
        {"block of 10 from 9", std::string(9, 'q'),
         [](RecordFile& f) { char b[10]; f.read(b, 10); }, "NFile.Read '", 1},
        {"string length from 3 bytes", "\x05\0\0", [](RecordFile& f) { std::string s; f.read(s); },
         "NFile.Read(String) '", 1},
        {"string body short", std::string("\x05\0\0\0ab", 6), [](RecordFile& f) { std::string s; f.read(s); },
         "NFile.Read(String) '", 2},
        {"string body missing", std::string("\x05\0\0\0", 4), [](RecordFile& f) { std::string s; f.read(s); },
         "NFile.Read(String) '", 2},
        {"big string body short", std::string("\x50\xC3\0\0", 4) + std::string(49999, 'x'),
         [](RecordFile& f) { std::string s; f.read(s); }, "NFile.Read(String) '", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("rec.dat", c.bytes);
        RecordFile f;
        f.open(p);
        EXPECT_EQ(failure([&] { c.op(f); }), c.prefix + p + "' Error " + std::to_string(c.code));
        EXPECT_EQ(f.m_errorCode, c.code);
        EXPECT_TRUE(f.eof());
    }
}

// Reads of every size across the read-ahead's edges: the values and every eof
// answer are those of a file read one call at a time.
TEST_F(RecordFileTest, EofAndValuesAcrossReadAheadEdges)
{
    std::string bytes(200001, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    dir.write("rec.dat", bytes);
    for (const size_t step : {size_t(1), size_t(3), size_t(4096), size_t(65535), size_t(65536), size_t(100000)}) {
        SCOPED_TRACE(step);
        RecordFile f;
        f.open(p);
        size_t pos = 0;
        std::string got(step, '\0');
        while (pos + step <= bytes.size()) {
            ASSERT_FALSE(f.eof());
            f.read(got.data(), int32_t(step));
            ASSERT_EQ(got, bytes.substr(pos, step)) << "at " << pos;
            pos += step;
        }
        EXPECT_EQ(f.eof(), pos == bytes.size());
        if (pos < bytes.size()) {
            EXPECT_EQ(failure([&] { f.read(got.data(), int32_t(step)); }), "NFile.Read '" + p + "' Error 1");
            EXPECT_TRUE(f.eof());
        }
    }
}

TEST_F(RecordFileTest, EofOfEmptyFileAndWhileWriting)
{
    RecordFile f;
    f.m_createAlways = true;
    f.open(p);
    EXPECT_TRUE(f.eof());
    f.writeInt32(1);
    EXPECT_TRUE(f.eof()); // at the end of what was written
}

// A write after reads lands where the reader stands, not where the read-ahead
// left the descriptor; a read after writes sees them.
TEST_F(RecordFileTest, ReadsAndWritesInterleave)
{
    dir.write("rec.dat", "0123456789");
    {
        RecordFile f;
        f.open(p);
        char b[3];
        f.read(b, 3);
        f.write("abc", 3);
        EXPECT_FALSE(f.eof());
        f.read(b, 2);
        EXPECT_EQ(std::string(b, 2), "67");
        f.write("XYZ", 3);
        EXPECT_TRUE(f.eof());
        f.writeByte('!');
    }
    EXPECT_EQ(dir.read("rec.dat"), "012abc67XYZ!");
}

TEST_F(RecordFileTest, OpenModesAndTheirFailures)
{
    {
        RecordFile f;
        f.m_openExisting = true;
        EXPECT_EQ(failure([&] { f.open(p); }), "NFile.Open  '" + p + "' Error " + std::to_string(ENOENT));
        EXPECT_EQ(f.m_errorCode, ENOENT);
        EXPECT_EQ(f.m_handle, -1);
        EXPECT_FALSE(dir.exists("rec.dat"));
    }
    {
        RecordFile f; // no mode: creates an empty file
        f.open(p);
        EXPECT_NE(f.m_handle, -1);
        EXPECT_TRUE(f.eof());
    }
    EXPECT_EQ(dir.read("rec.dat"), "");
    dir.write("rec.dat", "kept");
    {
        RecordFile f;
        f.open(p);
    }
    EXPECT_EQ(dir.read("rec.dat"), "kept");
    {
        RecordFile f;
        f.m_createAlways = true;
        f.open(p);
    }
    EXPECT_EQ(dir.read("rec.dat"), "");

    // Root ignores permission bits, so an unopenable path is a folder.
    QDir().mkpath(QString::fromStdString(dir.file("folder")));
    for (const bool create : {false, true}) {
        RecordFile f;
        f.m_createAlways = create;
        EXPECT_EQ(failure([&] { f.open(dir.file("folder")); }),
                  "NFile.Open  '" + dir.file("folder") + "' Error " + std::to_string(EISDIR));
    }
}

TEST_F(RecordFileTest, AnOpenFileIsLockedUntilClosed)
{
    dir.write("rec.dat", "data");
    RecordFile holder;
    holder.open(p);
    for (const bool create : {false, true}) {
        RecordFile other;
        other.m_createAlways = create;
        EXPECT_EQ(failure([&] { other.open(p); }), "NFile.Open  '" + p + "' Error " + std::to_string(EWOULDBLOCK));
        EXPECT_EQ(other.m_errorCode, EWOULDBLOCK);
        EXPECT_EQ(other.m_handle, -1);
    }
    EXPECT_EQ(dir.read("rec.dat"), "data"); // the refused m_createAlways emptied nothing
    holder.close();
    RecordFile other;
    other.open(p);
    EXPECT_NE(other.m_handle, -1);
}

TEST_F(RecordFileTest, CloseIsHarmlessWhenNothingIsOpen)
{
    RecordFile never;
    EXPECT_NO_THROW(never.close());
    RecordFile f;
    f.open(p);
    EXPECT_NO_THROW(f.close());
    EXPECT_EQ(f.m_handle, -1);
    EXPECT_NO_THROW(f.close());
}

TEST_F(RecordFileTest, TransfersOnAClosedFileFail)
{
    RecordFile f;
    f.m_path = p;
    std::string s;
    EXPECT_EQ(failure([&] { f.readInt32(); }), "NFile.Read '" + p + "' Error " + std::to_string(EBADF));
    EXPECT_EQ(failure([&] { f.write(std::string("x")); }), "NFile.Write(String) '" + p + "' Error " + std::to_string(EBADF));
    EXPECT_EQ(failure([&] { f.eof(); }), "NFile.eof '" + p + "' Error " + std::to_string(EBADF));
}

// A device that is always full: the write failure reaches the caller, at the
// latest when the file is closed, with the message of the transfer it hit.
TEST_F(RecordFileTest, WriteFailuresNameTheTransferTheyHit)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    const std::string full = "/dev/full";
    const struct {
        const char* name;
        std::function<void(RecordFile&)> op;
        std::string prefix;
    } cases[] = {
        {"block first", [](RecordFile& f) { f.writeInt32(5); f.write(std::string("abc")); }, "NFile.Write '"},
        {"string first", [](RecordFile& f) { f.write(std::string("abc")); f.writeInt32(5); }, "NFile.Write(String) '"},
        {"big string body", [](RecordFile& f) { f.write(std::string(70000, 'x')); }, "NFile.Write(String) '"},
        {"big block", [](RecordFile& f) { std::string b(70000, 'x'); f.write(b.data(), int32_t(b.size())); }, "NFile.Write '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordFile f;
        f.m_createAlways = true;
        f.open(full);
        EXPECT_EQ(failure([&] { c.op(f); f.close(); }), c.prefix + full + "' Error " + std::to_string(ENOSPC));
        EXPECT_EQ(f.m_errorCode, ENOSPC);
        // What failed is not written again by the caller's own close.
        EXPECT_NO_THROW(f.close());
        EXPECT_EQ(f.m_handle, -1);
    }
}

// A file size limit makes the kernel write part of a transfer and then refuse
// the next: a transfer cut inside reports 1 (2 in a string's body), one that
// starts at the limit reports the system's code, exactly as if every transfer
// were its own call.
TEST_F(RecordFileTest, PartialWritesAreShortTransfers)
{
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    const struct {
        rlim_t limit;
        std::string prefix;
        int code;
    } cases[] = {
        {2, "NFile.Write '", 1},                   // inside the leading int
        {4, "NFile.Write(String) '", EFBIG},       // at the string's length
        {6, "NFile.Write(String) '", 1},           // inside the length
        {8, "NFile.Write(String) '", EFBIG},       // at the body
        {10, "NFile.Write(String) '", 2},          // inside the body
        {14, "NFile.Write '", EFBIG},              // at the trailing byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        struct rlimit lim = old;
        lim.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        RecordFile f;
        f.m_createAlways = true;
        f.open(p);
        const std::string message = failure([&] {
            f.writeInt32(1);
            f.write(std::string("abcdef"));
            f.writeByte(9);
            f.close();
        });
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(message, c.prefix + p + "' Error " + std::to_string(c.code));
        EXPECT_EQ(f.m_errorCode, c.code);
    }
    std::signal(SIGXFSZ, oldSignal);
}

TEST_F(RecordFileTest, SyncWritesThrough)
{
    RecordFile f;
    f.m_createAlways = true;
    f.open(p);
    f.write(std::string("abc"));
    f.sync();
    EXPECT_EQ(dir.read("rec.dat"), std::string("\x03\0\0\0abc", 7));
}

} // namespace
