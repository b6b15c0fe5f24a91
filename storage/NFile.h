// The record file: raw little-endian values and length-prefixed strings, one
// transfer per value, no header of its own. Both data files ("ztree.dat" and
// "zoptions.dat") rest on it. Every failure throws ENFile with a message that
// names the operation, the path and an error code.
#pragma once
#include <cstdint>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class ENFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TNFile {
public:
    TNFile() = default;
    ~TNFile() noexcept; // closes an open file; never throws
    TNFile(const TNFile&) = delete;
    TNFile& operator=(const TNFile&) = delete;

    int Handle = -1;       // the open file; -1 while none is open
    int32_t ErrorCode = 0; // code of the last failure; a success never resets it
    bool CreateAlways = false;
    bool OpenExisting = false;
    bool ShareRead = false;
    bool ShareWrite = false;
    std::string Path;

    void Open(const std::string& APath);
    // Writes are buffered: a write failure is thrown by the transfer that hit
    // it or, at the latest, by the Sync, eof, Read or Close that flushes it,
    // with that transfer's message and code. Handle is -1 afterwards even
    // when closing fails, since Linux has released the descriptor anyway.
    void Close();
    void Write(const std::string& S);
    void Read(std::string& S);
    void Write(const void* Buffer, int32_t Count);
    void Read(void* Buffer, int32_t Count);
    bool eof();

    // Makes what was written so far durable (fsync); used before a file is put in place.
    void Sync();

    // Typed values, composed byte by byte in little-endian order.
    void WriteInt32(int32_t V);
    int32_t ReadInt32();
    void WriteByte(uint8_t V);
    uint8_t ReadByte();

private:
    // Transfers are buffered in both directions, but every transfer keeps the
    // result, code and message it would have had as a call of its own: a write
    // failure found while flushing is reported for the transfer it hit, and
    // eof() answers from the file whenever the read-ahead is used up.
    enum class TXfer : uint8_t { Block, StringLength, StringBody };
    struct TMark {
        size_t End; // offset in the write buffer just past this transfer
        TXfer Kind;
    };

    [[noreturn]] void Fail(const char* Prefix, int32_t Code);
    [[noreturn]] void FailWrite(TXfer Kind, int32_t Code);
    [[noreturn]] void FailRead(TXfer Kind, int32_t Code);
    void Put(const void* Data, size_t Count, TXfer Kind);
    void FlushWrites();
    void DropReadAhead(TXfer Kind);
    // Bytes moved into Data, or -1 with errno set when nothing could be read.
    long long Fetch(void* Data, size_t Count);
    void Get(void* Data, size_t Count, TXfer Kind);

    std::unique_ptr<char[]> RBuf;
    size_t RPos = 0, RLen = 0;
    std::unique_ptr<char[]> WBuf;
    size_t WLen = 0;
    std::vector<TMark> WMarks;
};

// Largest string length the reader accepts; a longer one is written but never read back.
constexpr int32_t MaxRecordString = 59999;
