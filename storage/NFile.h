// The record file: raw little-endian values and length-prefixed strings, one
// transfer per value, no header of its own. Both data files ("ztree.dat" and
// "zoptions.dat") rest on it. Every failure throws ENFile with a message that
// names the operation, the path and an error code.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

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
};

// Largest string length the reader accepts; a longer one is written but never read back.
constexpr int32_t MaxRecordString = 59999;
