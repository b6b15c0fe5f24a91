// The record file over POSIX descriptors. Exclusive use is an advisory lock
// held from Open to Close; other copies of the program honour it.
#include "storage/NFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iterator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that a 100,000-node tree loads with a few dozen system calls.
constexpr size_t BufferSize = 64 * 1024;

const char* const OpenPrefix = "NFile.Open  '";
const char* const ClosePrefix = "NFile.Close '";
const char* const WriteStringPrefix = "NFile.Write(String) '";
const char* const ReadStringPrefix = "NFile.Read(String) '";
const char* const WriteBlockPrefix = "NFile.Write '";
const char* const ReadBlockPrefix = "NFile.Read '";
const char* const EofPrefix = "NFile.eof '";
const char* const SyncPrefix = "NFile.Sync '";

} // namespace

TNFile::~TNFile() noexcept
{
    try {
        Close();
    } catch (...) {
        // Destruction is always guarded: the caller has already seen any failure that mattered.
    }
}

void TNFile::Fail(const char* Prefix, int32_t Code)
{
    ErrorCode = Code;
    throw ENFile(Prefix + Path + "' Error " + std::to_string(Code));
}

void TNFile::FailWrite(TXfer Kind, int32_t Code)
{
    Fail(Kind == TXfer::Block ? WriteBlockPrefix : WriteStringPrefix, Code);
}

void TNFile::FailRead(TXfer Kind, int32_t Code)
{
    Fail(Kind == TXfer::Block ? ReadBlockPrefix : ReadStringPrefix, Code);
}

void TNFile::Open(const std::string& APath)
{
    if (Handle != -1)
        Close();
    Path = APath;
    RPos = RLen = 0;
    WLen = 0;
    WMarks.clear();

    // Always read and write. The file is emptied only once the lock is held,
    // so a file another copy of the program has open is never truncated.
    int Flags = O_RDWR | O_CLOEXEC;
    if (CreateAlways || !OpenExisting)
        Flags |= O_CREAT;
    const int Fd = ::open(APath.c_str(), Flags, 0666);
    if (Fd == -1)
        Fail(OpenPrefix, errno);

    // Two record files can be open together only when both allow reading and
    // writing by others, since every open asks for both.
    const int Lock = (ShareRead && ShareWrite) ? LOCK_SH : LOCK_EX;
    if (::flock(Fd, Lock | LOCK_NB) == -1) {
        const int E = errno;
        ::close(Fd);
        Fail(OpenPrefix, E);
    }
    if (CreateAlways) {
        struct stat St {};
        // Devices and pipes cannot be truncated and have nothing to empty.
        if (::fstat(Fd, &St) == -1 || (S_ISREG(St.st_mode) && St.st_size != 0 && ::ftruncate(Fd, 0) == -1)) {
            const int E = errno;
            ::close(Fd);
            Fail(OpenPrefix, E);
        }
    }
    Handle = Fd;
}

void TNFile::Close()
{
    if (Handle == -1) {
        RPos = RLen = 0;
        WLen = 0;
        WMarks.clear();
        return;
    }
    std::exception_ptr WriteFailure;
    try {
        FlushWrites();
    } catch (const ENFile&) {
        WriteFailure = std::current_exception();
    }
    RPos = RLen = 0;
    const int R = ::close(Handle);
    const int E = errno;
    // Linux releases the descriptor even when close reports an error, so it is
    // never closed twice: the number may already belong to another file.
    Handle = -1;
    if (WriteFailure)
        std::rethrow_exception(WriteFailure);
    if (R == -1)
        Fail(ClosePrefix, E);
}

void TNFile::DropReadAhead(TXfer Kind)
{
    if (RPos < RLen) {
        // The descriptor stands past what was read ahead; put it back where
        // the caller believes the file to be.
        if (::lseek(Handle, -off_t(RLen - RPos), SEEK_CUR) == -1) {
            RPos = RLen = 0;
            FailWrite(Kind, errno);
        }
    }
    RPos = RLen = 0;
}

void TNFile::Put(const void* Data, size_t Count, TXfer Kind)
{
    if (Handle == -1)
        FailWrite(Kind, EBADF);
    DropReadAhead(Kind);
    if (Count >= BufferSize) {
        FlushWrites();
        const ssize_t N = ::write(Handle, Data, Count);
        if (N == -1)
            FailWrite(Kind, errno);
        if (size_t(N) != Count)
            FailWrite(Kind, Kind == TXfer::StringBody ? 2 : 1);
        return;
    }
    if (WLen + Count > BufferSize)
        FlushWrites();
    if (!WBuf)
        WBuf = std::make_unique_for_overwrite<char[]>(BufferSize);
    if (Count > 0)
        std::memcpy(WBuf.get() + WLen, Data, Count);
    WLen += Count;
    WMarks.push_back({WLen, Kind});
}

void TNFile::FlushWrites()
{
    size_t Done = 0;
    while (Done < WLen) {
        const ssize_t N = ::write(Handle, WBuf.get() + Done, WLen - Done);
        if (N == -1 && errno == EINTR)
            continue;
        // The transfer the failure belongs to: the first one not wholly written.
        const auto Hit = std::upper_bound(WMarks.begin(), WMarks.end(), Done + (N > 0 ? size_t(N) : 0),
                                          [](size_t Pos, const TMark& M) { return Pos < M.End; });
        if (N > 0) {
            Done += size_t(N);
            if (Done == WLen)
                break;
            const size_t Start = Hit == WMarks.begin() ? 0 : std::prev(Hit)->End;
            if (Done == Start)
                continue; // ended on a boundary: the next transfer's own call tells what happens
            // A transfer written in part was a short transfer of its own.
            const TXfer Kind = Hit->Kind;
            WLen = 0;
            WMarks.clear();
            FailWrite(Kind, Kind == TXfer::StringBody ? 2 : 1);
        }
        const TXfer Kind = Hit->Kind;
        const int Code = N == 0 ? (Kind == TXfer::StringBody ? 2 : 1) : errno;
        WLen = 0;
        WMarks.clear();
        FailWrite(Kind, Code);
    }
    WLen = 0;
    WMarks.clear();
}

long long TNFile::Fetch(void* Data, size_t Count)
{
    char* Out = static_cast<char*>(Data);
    size_t Got = std::min(Count, RLen - RPos);
    if (Got > 0) {
        std::memcpy(Out, RBuf.get() + RPos, Got);
        RPos += Got;
    }
    while (Got < Count) {
        const size_t Need = Count - Got;
        ssize_t N;
        if (Need >= BufferSize) {
            N = ::read(Handle, Out + Got, Need);
            if (N > 0)
                Got += size_t(N);
        } else {
            if (!RBuf)
                RBuf = std::make_unique_for_overwrite<char[]>(BufferSize);
            N = ::read(Handle, RBuf.get(), BufferSize);
            if (N > 0) {
                RLen = size_t(N);
                RPos = std::min(Need, RLen);
                std::memcpy(Out + Got, RBuf.get(), RPos);
                Got += RPos;
            }
        }
        if (N == -1 && errno == EINTR)
            continue;
        if (N == -1)
            return Got == 0 ? -1 : static_cast<long long>(Got);
        if (N == 0)
            break; // end of file: a short transfer
    }
    return static_cast<long long>(Got);
}

void TNFile::Get(void* Data, size_t Count, TXfer Kind)
{
    FlushWrites();
    const long long N = Fetch(Data, Count);
    if (N == -1)
        FailRead(Kind, errno);
    if (size_t(N) != Count)
        FailRead(Kind, Kind == TXfer::StringBody ? 2 : 1);
}

void TNFile::Write(const std::string& S)
{
    const uint32_t N = uint32_t(S.size());
    const uint8_t Len[4] = {uint8_t(N), uint8_t(N >> 8), uint8_t(N >> 16), uint8_t(N >> 24)};
    Put(Len, 4, TXfer::StringLength);
    if (N > 0)
        Put(S.data(), S.size(), TXfer::StringBody);
}

void TNFile::Read(std::string& S)
{
    uint8_t Len[4];
    Get(Len, 4, TXfer::StringLength);
    const int32_t N = int32_t(uint32_t(Len[0]) | uint32_t(Len[1]) << 8 | uint32_t(Len[2]) << 16 | uint32_t(Len[3]) << 24);
    if (N == 0) {
        S.clear();
        return;
    }
    // A bad length, like a failed allocation, keeps the last code and names none.
    if (N < 0 || N > MaxRecordString)
        throw ENFile(ReadStringPrefix + Path + "' Error ");
    try {
        S.resize(size_t(N));
    } catch (const std::bad_alloc&) {
        throw ENFile(ReadStringPrefix + Path + "' Error ");
    }
    Get(S.data(), size_t(N), TXfer::StringBody);
}

void TNFile::Write(const void* Buffer, int32_t Count)
{
    if (Count < 0)
        FailWrite(TXfer::Block, EINVAL);
    Put(Buffer, size_t(Count), TXfer::Block);
}

void TNFile::Read(void* Buffer, int32_t Count)
{
    if (Count < 0)
        FailRead(TXfer::Block, EINVAL);
    Get(Buffer, size_t(Count), TXfer::Block);
}

bool TNFile::eof()
{
    FlushWrites();
    // Bytes read ahead exist in the file beyond the caller's position.
    if (RPos < RLen)
        return false;
    const off_t Pos = ::lseek(Handle, 0, SEEK_CUR);
    if (Pos == -1)
        Fail(EofPrefix, errno);
    struct stat St {};
    if (::fstat(Handle, &St) == -1)
        Fail(EofPrefix, errno);
    return Pos >= St.st_size;
}

void TNFile::Sync()
{
    FlushWrites();
    if (::fsync(Handle) == -1)
        Fail(SyncPrefix, errno);
}

void TNFile::WriteInt32(int32_t V)
{
    const uint32_t U = uint32_t(V);
    const uint8_t B[4] = {uint8_t(U), uint8_t(U >> 8), uint8_t(U >> 16), uint8_t(U >> 24)};
    Write(B, 4);
}

int32_t TNFile::ReadInt32()
{
    uint8_t B[4];
    Read(B, 4);
    return int32_t(uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24);
}

void TNFile::WriteByte(uint8_t V)
{
    Write(&V, 1);
}

uint8_t TNFile::ReadByte()
{
    uint8_t B = 0;
    Read(&B, 1);
    return B;
}
