// The record file: raw little-endian values and length-prefixed strings, one
// transfer per value, no header of its own. Both data files ("ztree.dat" and
// "zoptions.dat") rest on it. Every failure throws RecordFileError with a message that
// names the operation, the path and an error code.
#pragma once
#include <cstdint>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class RecordFileError : public std::runtime_error {
public:
    explicit RecordFileError(const std::string& message, int code = 0) : std::runtime_error(message), m_code(code) {}
    // The system's error code, 0 when the failure had none.
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile() noexcept; // closes an open file; never throws
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    int m_handle = -1;       // the open file; -1 while none is open
    int32_t m_errorCode = 0; // code of the last failure; a success never resets it
    bool m_createAlways = false;
    bool m_openExisting = false;
    bool m_shareRead = false;
    bool m_shareWrite = false;
    bool m_readOnly = false; // for loading: opened for reading only, under a shared lock
    std::string m_path;

    void open(const std::string& path);
    // Writes are buffered: a write failure is thrown by the transfer that hit
    // it or, at the latest, by the sync(), eof, read() or close() that flushes it,
    // with that transfer's message and code. m_handle is -1 afterwards even
    // when closing fails, since Linux has released the descriptor anyway.
    void close();
    void write(const std::string& s);
    void read(std::string& s);
    void write(const void* buffer, int32_t count);
    void read(void* buffer, int32_t count);
    bool eof();

    // Makes what was written so far durable (fsync); used before a file is put in place.
    void sync();

    // Typed values, composed byte by byte in little-endian order.
    void writeInt32(int32_t v);
    int32_t readInt32();
    void writeByte(uint8_t v);
    uint8_t readByte();

private:
    // Transfers are buffered in both directions, but every transfer keeps the
    // result, code and message it would have had as a call of its own: a write
    // failure found while flushing is reported for the transfer it hit, and
    // eof() answers from the file whenever the read-ahead is used up.
    enum class Transfer : uint8_t { Block, StringLength, StringBody };
    struct WriteMark {
        size_t end; // offset in the write buffer just past this transfer
        Transfer kind;
    };

    [[noreturn]] void fail(const char* prefix, int32_t code);
    [[noreturn]] void failWrite(Transfer kind, int32_t code);
    [[noreturn]] void failRead(Transfer kind, int32_t code);
    void put(const void* data, size_t count, Transfer kind);
    void flushWrites();
    void dropReadAhead(Transfer kind);
    // Bytes moved into data, or -1 with errno set when nothing could be read.
    long long fetch(void* data, size_t count);
    void get(void* data, size_t count, Transfer kind);

    std::unique_ptr<char[]> m_readBuffer;
    size_t m_readPos = 0, m_readLength = 0;
    std::unique_ptr<char[]> m_writeBuffer;
    size_t m_writeLength = 0;
    std::vector<WriteMark> m_writeMarks;
};

// Largest string length the reader accepts; a longer one is written but never read back.
constexpr int32_t maxRecordString = 59999;
