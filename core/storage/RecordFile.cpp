// The record file over POSIX descriptors. Exclusive use is an advisory lock
// held from open() to close(); other copies of the program honour it.
#include "core/storage/RecordFile.h"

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
constexpr size_t bufferSize = 64 * 1024;

const char* const openPrefix = "NFile.Open  '";
const char* const closePrefix = "NFile.Close '";
const char* const writeStringPrefix = "NFile.Write(String) '";
const char* const readStringPrefix = "NFile.Read(String) '";
const char* const writeBlockPrefix = "NFile.Write '";
const char* const readBlockPrefix = "NFile.Read '";
const char* const eofPrefix = "NFile.eof '";
const char* const syncPrefix = "NFile.Sync '";

} // namespace

RecordFile::~RecordFile() noexcept
{
    try {
        close();
    } catch (...) {
        // Destruction is always guarded: the caller has already seen any failure that mattered.
    }
}

void RecordFile::fail(const char* prefix, int32_t code)
{
    m_errorCode = code;
    throw RecordFileError(prefix + m_path + "' Error " + std::to_string(code), code);
}

void RecordFile::failWrite(Transfer kind, int32_t code)
{
    fail(kind == Transfer::Block ? writeBlockPrefix : writeStringPrefix, code);
}

void RecordFile::failRead(Transfer kind, int32_t code)
{
    fail(kind == Transfer::Block ? readBlockPrefix : readStringPrefix, code);
}

void RecordFile::open(const std::string& path)
{
    if (m_handle != -1)
        close();
    m_path = path;
    m_readPos = m_readLength = 0;
    m_writeLength = 0;
    m_writeMarks.clear();

    // Read and write, unless only loading: a file that may not be written
    // can still be read. The file is emptied only once the lock is held, so
    // a file another copy of the program has open is never truncated.
    int flags = (m_readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    if (!m_readOnly && (m_createAlways || !m_openExisting))
        flags |= O_CREAT;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd == -1)
        fail(openPrefix, errno);

    // Two record files can be open together only when both allow reading and
    // writing by others, since every open asks for both.
    const int lock = (m_readOnly || (m_shareRead && m_shareWrite)) ? LOCK_SH : LOCK_EX;
    if (::flock(fd, lock | LOCK_NB) == -1) {
        const int e = errno;
        ::close(fd);
        fail(openPrefix, e);
    }
    if (m_createAlways && !m_readOnly) {
        struct stat st {};
        // Devices and pipes cannot be truncated and have nothing to empty.
        if (::fstat(fd, &st) == -1 || (S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(fd, 0) == -1)) {
            const int e = errno;
            ::close(fd);
            fail(openPrefix, e);
        }
    }
    m_handle = fd;
}

void RecordFile::close()
{
    if (m_handle == -1) {
        m_readPos = m_readLength = 0;
        m_writeLength = 0;
        m_writeMarks.clear();
        return;
    }
    std::exception_ptr writeFailure;
    try {
        flushWrites();
    } catch (const RecordFileError&) {
        writeFailure = std::current_exception();
    }
    m_readPos = m_readLength = 0;
    const int r = ::close(m_handle);
    const int e = errno;
    // Linux releases the descriptor even when close reports an error, so it is
    // never closed twice: the number may already belong to another file.
    m_handle = -1;
    if (writeFailure)
        std::rethrow_exception(writeFailure);
    if (r == -1)
        fail(closePrefix, e);
}

void RecordFile::dropReadAhead(Transfer kind)
{
    if (m_readPos < m_readLength) {
        // The descriptor stands past what was read ahead; put it back where
        // the caller believes the file to be.
        if (::lseek(m_handle, -off_t(m_readLength - m_readPos), SEEK_CUR) == -1) {
            m_readPos = m_readLength = 0;
            failWrite(kind, errno);
        }
    }
    m_readPos = m_readLength = 0;
}

void RecordFile::put(const void* data, size_t count, Transfer kind)
{
    if (m_handle == -1)
        failWrite(kind, EBADF);
    dropReadAhead(kind);
    if (count >= bufferSize) {
        flushWrites();
        const ssize_t n = ::write(m_handle, data, count);
        if (n == -1)
            failWrite(kind, errno);
        if (size_t(n) != count)
            failWrite(kind, kind == Transfer::StringBody ? 2 : 1);
        return;
    }
    if (m_writeLength + count > bufferSize)
        flushWrites();
    if (!m_writeBuffer)
        m_writeBuffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    if (count > 0)
        std::memcpy(m_writeBuffer.get() + m_writeLength, data, count);
    m_writeLength += count;
    m_writeMarks.push_back({m_writeLength, kind});
}

void RecordFile::flushWrites()
{
    size_t done = 0;
    while (done < m_writeLength) {
        const ssize_t n = ::write(m_handle, m_writeBuffer.get() + done, m_writeLength - done);
        if (n == -1 && errno == EINTR)
            continue;
        // The transfer the failure belongs to: the first one not wholly written.
        const auto hit = std::upper_bound(m_writeMarks.begin(), m_writeMarks.end(), done + (n > 0 ? size_t(n) : 0),
                                          [](size_t pos, const WriteMark& m) { return pos < m.end; });
        if (n > 0) {
            done += size_t(n);
            if (done == m_writeLength)
                break;
            const size_t start = hit == m_writeMarks.begin() ? 0 : std::prev(hit)->end;
            if (done == start)
                continue; // ended on a boundary: the next transfer's own call tells what happens
            // A transfer written in part was a short transfer of its own.
            const Transfer kind = hit->kind;
            m_writeLength = 0;
            m_writeMarks.clear();
            failWrite(kind, kind == Transfer::StringBody ? 2 : 1);
        }
        const Transfer kind = hit->kind;
        const int code = n == 0 ? (kind == Transfer::StringBody ? 2 : 1) : errno;
        m_writeLength = 0;
        m_writeMarks.clear();
        failWrite(kind, code);
    }
    m_writeLength = 0;
    m_writeMarks.clear();
}

long long RecordFile::fetch(void* data, size_t count)
{
    char* out = static_cast<char*>(data);
    size_t got = std::min(count, m_readLength - m_readPos);
    if (got > 0) {
        std::memcpy(out, m_readBuffer.get() + m_readPos, got);
        m_readPos += got;
    }
    while (got < count) {
        const size_t need = count - got;
        ssize_t n;
        if (need >= bufferSize) {
            n = ::read(m_handle, out + got, need);
            if (n > 0)
                got += size_t(n);
        } else {
            if (!m_readBuffer)
                m_readBuffer = std::make_unique_for_overwrite<char[]>(bufferSize);
            n = ::read(m_handle, m_readBuffer.get(), bufferSize);
            if (n > 0) {
                m_readLength = size_t(n);
                m_readPos = std::min(need, m_readLength);
                std::memcpy(out + got, m_readBuffer.get(), m_readPos);
                got += m_readPos;
            }
        }
        if (n == -1 && errno == EINTR)
            continue;
        if (n == -1)
            return got == 0 ? -1 : static_cast<long long>(got);
        if (n == 0)
            break; // end of file: a short transfer
    }
    return static_cast<long long>(got);
}

void RecordFile::get(void* data, size_t count, Transfer kind)
{
    flushWrites();
    const long long n = fetch(data, count);
    if (n == -1)
        failRead(kind, errno);
    if (size_t(n) != count)
        failRead(kind, kind == Transfer::StringBody ? 2 : 1);
}

void RecordFile::write(const std::string& s)
{
    const uint32_t n = uint32_t(s.size());
    const uint8_t len[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    put(len, 4, Transfer::StringLength);
    if (n > 0)
        put(s.data(), s.size(), Transfer::StringBody);
}

void RecordFile::read(std::string& s)
{
    uint8_t len[4];
    get(len, 4, Transfer::StringLength);
    const int32_t n = int32_t(uint32_t(len[0]) | uint32_t(len[1]) << 8 | uint32_t(len[2]) << 16 | uint32_t(len[3]) << 24);
    if (n == 0) {
        s.clear();
        return;
    }
    // A bad length, like a failed allocation, keeps the last code and names none.
    if (n < 0 || n > maxRecordString)
        throw RecordFileError(readStringPrefix + m_path + "' Error ");
    try {
        s.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        throw RecordFileError(readStringPrefix + m_path + "' Error ");
    }
    get(s.data(), size_t(n), Transfer::StringBody);
}

void RecordFile::write(const void* buffer, int32_t count)
{
    if (count < 0)
        failWrite(Transfer::Block, EINVAL);
    put(buffer, size_t(count), Transfer::Block);
}

void RecordFile::read(void* buffer, int32_t count)
{
    if (count < 0)
        failRead(Transfer::Block, EINVAL);
    get(buffer, size_t(count), Transfer::Block);
}

bool RecordFile::eof()
{
    flushWrites();
    // Bytes read ahead exist in the file beyond the caller's position.
    if (m_readPos < m_readLength)
        return false;
    const off_t pos = ::lseek(m_handle, 0, SEEK_CUR);
    if (pos == -1)
        fail(eofPrefix, errno);
    struct stat st {};
    if (::fstat(m_handle, &st) == -1)
        fail(eofPrefix, errno);
    return pos >= st.st_size;
}

void RecordFile::sync()
{
    flushWrites();
    if (::fsync(m_handle) == -1)
        fail(syncPrefix, errno);
}

void RecordFile::writeInt32(int32_t v)
{
    const uint32_t u = uint32_t(v);
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    write(b, 4);
}

int32_t RecordFile::readInt32()
{
    uint8_t b[4];
    read(b, 4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void RecordFile::writeByte(uint8_t v)
{
    write(&v, 1);
}

uint8_t RecordFile::readByte()
{
    uint8_t b = 0;
    read(&b, 1);
    return b;
}
