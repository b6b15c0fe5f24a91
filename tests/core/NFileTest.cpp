// The record file: golden encodings, failure codes and messages, eof, locking,
// and that buffering never changes what a single transfer reports.
#include "storage/NFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class NFileTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string P = Dir.File("rec.dat");

    // Runs Op and returns the ENFile message, or "" when nothing was thrown.
    static std::string Failure(const std::function<void()>& Op)
    {
        try {
            Op();
        } catch (const ENFile& E) {
            return E.what();
        }
        return "";
    }
};

TEST_F(NFileTest, ValuesHaveTheirGoldenBytesAndReadBack)
{
    {
        TNFile F;
        F.CreateAlways = true;
        F.Open(P);
        F.Write(std::string("abc"));
        F.Write(std::string());
        F.WriteInt32(-2);
        F.WriteInt32(0x12345678);
        F.WriteByte(0xE9);
        F.Close();
    }
    EXPECT_EQ(Dir.Read("rec.dat"), std::string("\x03\0\0\0abc"
                                               "\0\0\0\0"
                                               "\xFE\xFF\xFF\xFF"
                                               "\x78\x56\x34\x12"
                                               "\xE9",
                                               20));
    TNFile F;
    F.Open(P);
    std::string S = "junk";
    F.Read(S);
    EXPECT_EQ(S, "abc");
    F.Read(S);
    EXPECT_EQ(S, "");
    EXPECT_EQ(F.ReadInt32(), -2);
    EXPECT_EQ(F.ReadInt32(), 0x12345678);
    EXPECT_EQ(F.ReadByte(), 0xE9);
    EXPECT_TRUE(F.eof());
}

TEST_F(NFileTest, LongestStringRoundTripsAndLongerOrNegativeLengthsFail)
{
    std::string Long(MaxRecordString, 'x');
    Long[0] = 'a';
    Long.back() = 'z';
    {
        TNFile F;
        F.CreateAlways = true;
        F.Open(P);
        F.Write(Long);
    }
    {
        TNFile F;
        F.Open(P);
        std::string S;
        F.Read(S);
        EXPECT_EQ(S, Long);
        EXPECT_TRUE(F.eof());
    }
    const struct {
        const char* Name;
        std::string Bytes;
    } Bad[] = {
        {"60000", std::string("\x60\xEA\0\0", 4) + std::string(60000, 'x')},
        {"negative", std::string("\xFF\xFF\xFF\xFF", 4) + "abcd"},
    };
    for (const auto& B : Bad) {
        SCOPED_TRACE(B.Name);
        Dir.Write("rec.dat", B.Bytes);
        TNFile F;
        F.Open(P);
        F.ErrorCode = 77;
        std::string S;
        EXPECT_EQ(Failure([&] { F.Read(S); }), "NFile.Read(String) '" + P + "' Error ");
        EXPECT_EQ(F.ErrorCode, 77);
    }
}

// A short read reports 1, or 2 inside a string's body; what was there is
// consumed, so eof is true afterwards.
TEST_F(NFileTest, ShortReadsGiveTheirCodesAndMessages)
{
    const struct {
        const char* Name;
        std::string Bytes;
        std::function<void(TNFile&)> Op;
        std::string Prefix;
        int Code;
    } Cases[] = {
        {"int from 2 bytes", "ab", [](TNFile& F) { F.ReadInt32(); }, "NFile.Read '", 1},
        {"byte from nothing", "", [](TNFile& F) { F.ReadByte(); }, "NFile.Read '", 1},
        {"block of 10 from 9", std::string(9, 'q'),
         [](TNFile& F) { char B[10]; F.Read(B, 10); }, "NFile.Read '", 1},
        {"string length from 3 bytes", "\x05\0\0", [](TNFile& F) { std::string S; F.Read(S); },
         "NFile.Read(String) '", 1},
        {"string body short", std::string("\x05\0\0\0ab", 6), [](TNFile& F) { std::string S; F.Read(S); },
         "NFile.Read(String) '", 2},
        {"string body missing", std::string("\x05\0\0\0", 4), [](TNFile& F) { std::string S; F.Read(S); },
         "NFile.Read(String) '", 2},
        {"big string body short", std::string("\x50\xC3\0\0", 4) + std::string(49999, 'x'),
         [](TNFile& F) { std::string S; F.Read(S); }, "NFile.Read(String) '", 2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Dir.Write("rec.dat", C.Bytes);
        TNFile F;
        F.Open(P);
        EXPECT_EQ(Failure([&] { C.Op(F); }), C.Prefix + P + "' Error " + std::to_string(C.Code));
        EXPECT_EQ(F.ErrorCode, C.Code);
        EXPECT_TRUE(F.eof());
    }
}

// Reads of every size across the read-ahead's edges: the values and every eof
// answer are those of a file read one call at a time.
TEST_F(NFileTest, EofAndValuesAcrossReadAheadEdges)
{
    std::string Bytes(200001, '\0');
    for (size_t I = 0; I < Bytes.size(); ++I)
        Bytes[I] = char(I * 7 + I / 251);
    Dir.Write("rec.dat", Bytes);
    for (const size_t Step : {size_t(1), size_t(3), size_t(4096), size_t(65535), size_t(65536), size_t(100000)}) {
        SCOPED_TRACE(Step);
        TNFile F;
        F.Open(P);
        size_t Pos = 0;
        std::string Got(Step, '\0');
        while (Pos + Step <= Bytes.size()) {
            ASSERT_FALSE(F.eof());
            F.Read(Got.data(), int32_t(Step));
            ASSERT_EQ(Got, Bytes.substr(Pos, Step)) << "at " << Pos;
            Pos += Step;
        }
        EXPECT_EQ(F.eof(), Pos == Bytes.size());
        if (Pos < Bytes.size()) {
            EXPECT_EQ(Failure([&] { F.Read(Got.data(), int32_t(Step)); }), "NFile.Read '" + P + "' Error 1");
            EXPECT_TRUE(F.eof());
        }
    }
}

TEST_F(NFileTest, EofOfEmptyFileAndWhileWriting)
{
    TNFile F;
    F.CreateAlways = true;
    F.Open(P);
    EXPECT_TRUE(F.eof());
    F.WriteInt32(1);
    EXPECT_TRUE(F.eof()); // at the end of what was written
}

// A write after reads lands where the reader stands, not where the read-ahead
// left the descriptor; a read after writes sees them.
TEST_F(NFileTest, ReadsAndWritesInterleave)
{
    Dir.Write("rec.dat", "0123456789");
    {
        TNFile F;
        F.Open(P);
        char B[3];
        F.Read(B, 3);
        F.Write("abc", 3);
        EXPECT_FALSE(F.eof());
        F.Read(B, 2);
        EXPECT_EQ(std::string(B, 2), "67");
        F.Write("XYZ", 3);
        EXPECT_TRUE(F.eof());
        F.WriteByte('!');
    }
    EXPECT_EQ(Dir.Read("rec.dat"), "012abc67XYZ!");
}

TEST_F(NFileTest, OpenModesAndTheirFailures)
{
    {
        TNFile F;
        F.OpenExisting = true;
        EXPECT_EQ(Failure([&] { F.Open(P); }), "NFile.Open  '" + P + "' Error " + std::to_string(ENOENT));
        EXPECT_EQ(F.ErrorCode, ENOENT);
        EXPECT_EQ(F.Handle, -1);
        EXPECT_FALSE(Dir.Exists("rec.dat"));
    }
    {
        TNFile F; // no mode: creates an empty file
        F.Open(P);
        EXPECT_NE(F.Handle, -1);
        EXPECT_TRUE(F.eof());
    }
    EXPECT_EQ(Dir.Read("rec.dat"), "");
    Dir.Write("rec.dat", "kept");
    {
        TNFile F;
        F.Open(P);
    }
    EXPECT_EQ(Dir.Read("rec.dat"), "kept");
    {
        TNFile F;
        F.CreateAlways = true;
        F.Open(P);
    }
    EXPECT_EQ(Dir.Read("rec.dat"), "");

    // Root ignores permission bits, so an unopenable path is a folder.
    QDir().mkpath(QString::fromStdString(Dir.File("folder")));
    for (const bool Create : {false, true}) {
        TNFile F;
        F.CreateAlways = Create;
        EXPECT_EQ(Failure([&] { F.Open(Dir.File("folder")); }),
                  "NFile.Open  '" + Dir.File("folder") + "' Error " + std::to_string(EISDIR));
    }
}

TEST_F(NFileTest, AnOpenFileIsLockedUntilClosed)
{
    Dir.Write("rec.dat", "data");
    TNFile Holder;
    Holder.Open(P);
    for (const bool Create : {false, true}) {
        TNFile Other;
        Other.CreateAlways = Create;
        EXPECT_EQ(Failure([&] { Other.Open(P); }), "NFile.Open  '" + P + "' Error " + std::to_string(EWOULDBLOCK));
        EXPECT_EQ(Other.ErrorCode, EWOULDBLOCK);
        EXPECT_EQ(Other.Handle, -1);
    }
    EXPECT_EQ(Dir.Read("rec.dat"), "data"); // the refused CreateAlways emptied nothing
    Holder.Close();
    TNFile Other;
    Other.Open(P);
    EXPECT_NE(Other.Handle, -1);
}

TEST_F(NFileTest, CloseIsHarmlessWhenNothingIsOpen)
{
    TNFile Never;
    EXPECT_NO_THROW(Never.Close());
    TNFile F;
    F.Open(P);
    EXPECT_NO_THROW(F.Close());
    EXPECT_EQ(F.Handle, -1);
    EXPECT_NO_THROW(F.Close());
}

TEST_F(NFileTest, TransfersOnAClosedFileFail)
{
    TNFile F;
    F.Path = P;
    std::string S;
    EXPECT_EQ(Failure([&] { F.ReadInt32(); }), "NFile.Read '" + P + "' Error " + std::to_string(EBADF));
    EXPECT_EQ(Failure([&] { F.Write(std::string("x")); }), "NFile.Write(String) '" + P + "' Error " + std::to_string(EBADF));
    EXPECT_EQ(Failure([&] { F.eof(); }), "NFile.eof '" + P + "' Error " + std::to_string(EBADF));
}

// A device that is always full: the write failure reaches the caller, at the
// latest when the file is closed, with the message of the transfer it hit.
TEST_F(NFileTest, WriteFailuresNameTheTransferTheyHit)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    const std::string Full = "/dev/full";
    const struct {
        const char* Name;
        std::function<void(TNFile&)> Op;
        std::string Prefix;
    } Cases[] = {
        {"block first", [](TNFile& F) { F.WriteInt32(5); F.Write(std::string("abc")); }, "NFile.Write '"},
        {"string first", [](TNFile& F) { F.Write(std::string("abc")); F.WriteInt32(5); }, "NFile.Write(String) '"},
        {"big string body", [](TNFile& F) { F.Write(std::string(70000, 'x')); }, "NFile.Write(String) '"},
        {"big block", [](TNFile& F) { std::string B(70000, 'x'); F.Write(B.data(), int32_t(B.size())); }, "NFile.Write '"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TNFile F;
        F.CreateAlways = true;
        F.Open(Full);
        EXPECT_EQ(Failure([&] { C.Op(F); F.Close(); }), C.Prefix + Full + "' Error " + std::to_string(ENOSPC));
        EXPECT_EQ(F.ErrorCode, ENOSPC);
        // What failed is not written again by the caller's own close.
        EXPECT_NO_THROW(F.Close());
        EXPECT_EQ(F.Handle, -1);
    }
}

// A file size limit makes the kernel write part of a transfer and then refuse
// the next: a transfer cut inside reports 1 (2 in a string's body), one that
// starts at the limit reports the system's code, exactly as if every transfer
// were its own call.
TEST_F(NFileTest, PartialWritesAreShortTransfers)
{
    struct rlimit Old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
    const auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
    const struct {
        rlim_t Limit;
        std::string Prefix;
        int Code;
    } Cases[] = {
        {2, "NFile.Write '", 1},                   // inside the leading int
        {4, "NFile.Write(String) '", EFBIG},       // at the string's length
        {6, "NFile.Write(String) '", 1},           // inside the length
        {8, "NFile.Write(String) '", EFBIG},       // at the body
        {10, "NFile.Write(String) '", 2},          // inside the body
        {14, "NFile.Write '", EFBIG},              // at the trailing byte
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Limit);
        struct rlimit Lim = Old;
        Lim.rlim_cur = C.Limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Lim), 0);
        TNFile F;
        F.CreateAlways = true;
        F.Open(P);
        const std::string Message = Failure([&] {
            F.WriteInt32(1);
            F.Write(std::string("abcdef"));
            F.WriteByte(9);
            F.Close();
        });
        setrlimit(RLIMIT_FSIZE, &Old);
        EXPECT_EQ(Message, C.Prefix + P + "' Error " + std::to_string(C.Code));
        EXPECT_EQ(F.ErrorCode, C.Code);
    }
    std::signal(SIGXFSZ, OldSignal);
}

TEST_F(NFileTest, SyncWritesThrough)
{
    TNFile F;
    F.CreateAlways = true;
    F.Open(P);
    F.Write(std::string("abc"));
    F.Sync();
    EXPECT_EQ(Dir.Read("rec.dat"), std::string("\x03\0\0\0abc", 7));
}

} // namespace
