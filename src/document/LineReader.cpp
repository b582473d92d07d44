#include "document/LineReader.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Utf8Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vyn {

namespace {
constexpr char kCtrlZ = 26;
}

LineReader::LineReader()
{
    error_ = EBADF;
}

LineReader::LineReader(const std::string& path)
{
    Open(path);
}

LineReader::~LineReader()
{
    Close();
}

void LineReader::Reset()
{
    error_ = 0;
    atEnd_ = false;
    overflow_ = false;
    filePos_ = 0;
    bufferOffset_ = 0;
    lineStart_ = 0;
    length_ = 0;
    cursor_ = 0;
    lastChunk_ = false;
}

bool LineReader::Open(const std::string& path)
{
    Close();
    Reset();
    // Read whole at once, within the file service's bound: a pipe or a device under a plate's
    // name, or a folder that stops answering after the open, never keeps the program waiting.
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        error_ = errno ? errno : EIO;
        atEnd_ = true;
        return false;
    }
    bytes_ = std::move(bytes);
    return true;
}

void LineReader::OpenMemory(std::string bytes)
{
    Close();
    Reset();
    bytes_ = std::move(bytes);
}

void LineReader::Close()
{
    bytes_.clear();
    atEnd_ = true;
}

void LineReader::Fail(int code)
{
    Close();
    error_ = code ? code : EIO;
}

long LineReader::RawRead(char* to, std::size_t count)
{
    if (filePos_ >= static_cast<long>(bytes_.size())) return 0;
    const std::size_t n = std::min(count, bytes_.size() - static_cast<std::size_t>(filePos_));
    std::memcpy(to, bytes_.data() + filePos_, n);
    return static_cast<long>(n);
}

bool LineReader::RawSeek(long offset)
{
    if (offset < 0) {
        errno = EINVAL;
        return false;
    }
    filePos_ = offset;
    return true;
}

bool LineReader::FillBuffer()
{
    bufferOffset_ = filePos_;
    long n = RawRead(buffer_, kChunk);
    if (n < 0) {
        Fail(errno);
        return false;
    }
    filePos_ += n;
    length_ = static_cast<int>(n);
    // A byte-order mark that another program wrote before the first line is no part of it.
    cursor_ = bufferOffset_ == 0 ? static_cast<int>(ByteOrderMarkLength(std::string_view(buffer_, static_cast<std::size_t>(n)))) : 0;
    lastChunk_ = n < kChunk;
    return true;
}

template <class Store>
std::size_t LineReader::ReadInto(Store store, std::size_t maxLength)
{
    if (atEnd_) return 0;
    // The buffer is filled before the line's offset is taken, so that the first line begins
    // after a byte-order mark.
    if (cursor_ >= length_ && !lastChunk_ && !FillBuffer()) return 0;
    auto atFileEnd = [this] {
        return cursor_ < length_ ? buffer_[cursor_] == kCtrlZ : lastChunk_;
    };
    if (atFileEnd()) {
        Close();
        return 0;
    }
    overflow_ = false;
    lineStart_ = bufferOffset_ + cursor_;
    std::size_t stored = 0;
    for (;;) {
        if (cursor_ >= length_ && !lastChunk_) {
            if (!FillBuffer()) return 0;
            continue;
        }
        if (atFileEnd()) {
            // The Ctrl-Z or the end stays where it is, so that the next call closes.
            if (stored > 0 || overflow_) return stored;
            Close();
            return 0;
        }
        const char c = buffer_[cursor_++];
        if (c == '\r') continue;
        if (c == '\n') return stored;
        if (overflow_) continue;
        if (stored < maxLength) {
            store(c);
            ++stored;
        } else {
            overflow_ = true;
        }
    }
}

int LineReader::ReadLine(char* buffer, int size)
{
    if (!buffer || size <= 0) {
        std::string ignored;
        ReadLine(ignored, 0);
        return 0;
    }
    buffer[0] = 0;
    char* out = buffer;
    std::size_t n = ReadInto([&out](char c) { *out++ = c; }, static_cast<std::size_t>(size - 1));
    buffer[n] = 0;
    return static_cast<int>(n);
}

std::size_t LineReader::ReadLine(std::string& line, std::size_t maxLength)
{
    line.clear();
    return ReadInto([&line](char c) { line.push_back(c); }, maxLength);
}

bool LineReader::Seek(long offset)
{
    if (atEnd_) {
        // A closed reader has no file to move in.
        if (!error_) error_ = EBADF;
        return false;
    }
    if (offset == -1) offset = lineStart_;
    if (!RawSeek(offset)) {
        Fail(errno);
        return false;
    }
    length_ = 0;
    cursor_ = 0;
    lastChunk_ = false;
    bufferOffset_ = offset;
    lineStart_ = offset;
    return true;
}

}  // namespace vyn
