#include "workbook/ZipDirectory.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint32 kLocalHeaderSignature = 0x04034b50;
constexpr quint32 kCentralHeaderSignature = 0x02014b50;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr quint16 kZip64ExtraId = 0x0001;
constexpr quint32 kInZip64 = 0xFFFFFFFF;
// A workbook of one sheet lists a dozen members: a far larger directory is damage.
constexpr quint64 kMaxDirectorySize = quint64(1) << 20;
constexpr quint16 kCountInZip64 = 0xFFFF;

// Deflate's option bits (1, 2) and UTF-8 names (11). Encryption (0, 6), a data
// descriptor (3) and the rest are never written.
constexpr quint16 kKnownFlags = 0x0806;
constexpr quint16 kDeflated = 8;
constexpr quint16 kMaxVersionNeeded = 45;  // zip64

using Bytes = std::vector<unsigned char>;

quint16 le16(const unsigned char* p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 le32(const unsigned char* p)
{
    return quint32(le16(p)) | (quint32(le16(p + 2)) << 16);
}

quint64 le64(const unsigned char* p)
{
    return quint64(le32(p)) | (quint64(le32(p + 4)) << 32);
}

bool readAt(QFile& file, quint64 at, std::size_t size, Bytes& out)
{
    out.resize(size);
    return file.seek(qint64(at)) && file.read(reinterpret_cast<char*>(out.data()), qint64(size)) == qint64(size);
}

// An extra field: blocks of an id, a size and that many bytes, ending exactly at its end.
// The zip64 block's content, empty when there is none; nothing when the blocks do not chain.
std::optional<Bytes> zip64Block(const unsigned char* extra, std::size_t size)
{
    Bytes zip64;
    std::size_t at = 0;
    while (at < size) {
        if (size - at < 4)
            return std::nullopt;
        const quint16 id = le16(extra + at);
        const std::size_t blockSize = le16(extra + at + 2);
        if (size - at - 4 < blockSize)
            return std::nullopt;
        if (id == kZip64ExtraId)
            zip64.assign(extra + at + 4, extra + at + 4 + blockSize);
        at += 4 + blockSize;
    }
    return zip64;
}

// Takes the recorded values that hold the zip64 marker from the zip64 block, in order.
class Zip64Values {
public:
    explicit Zip64Values(Bytes block) : block_(std::move(block)) {}

    bool resolve(quint64& value)
    {
        if (value != kInZip64)
            return true;
        if (block_.size() < at_ + 8)
            return false;
        value = le64(&block_[at_]);
        at_ += 8;
        return true;
    }

private:
    Bytes block_;
    std::size_t at_ = 0;
};

struct DirectoryPlace {
    quint64 at = 0;
    quint64 size = 0;
    quint64 entries = 0;
    quint64 end = 0;  // where the end records begin
};

// The end record closes the file: it has no comment, as libxlsxwriter writes none, or
// exactly the comment it announces.
std::optional<DirectoryPlace> directoryPlace(QFile& file)
{
    const quint64 fileSize = quint64(file.size());
    const std::size_t tailSize = std::size_t(std::min<quint64>(fileSize, kEndSize + kMaxCommentSize));
    Bytes tail;
    if (tailSize < kEndSize || !readAt(file, fileSize - tailSize, tailSize, tail))
        return std::nullopt;
    std::optional<std::size_t> endAt;
    for (std::size_t at = tailSize - kEndSize + 1; at-- > 0;) {
        if (le32(&tail[at]) == kEndSignature && at + kEndSize + le16(&tail[at + 20]) == tailSize) {
            endAt = at;
            break;
        }
    }
    if (!endAt)
        return std::nullopt;
    const unsigned char* end = &tail[*endAt];
    const quint64 endOffset = fileSize - tailSize + *endAt;
    if (le16(end + 4) != 0 || le16(end + 6) != 0 || le16(end + 8) != le16(end + 10))
        return std::nullopt;
    DirectoryPlace place{le32(end + 16), le32(end + 12), le16(end + 10), endOffset};

    Bytes locator;
    const bool zip64 = endOffset >= kZip64LocatorSize
        && readAt(file, endOffset - kZip64LocatorSize, kZip64LocatorSize, locator)
        && le32(locator.data()) == kZip64LocatorSignature;
    if (!zip64) {
        const bool marked = place.entries == kCountInZip64 || place.size == kInZip64 || place.at == kInZip64;
        return marked ? std::nullopt : std::optional<DirectoryPlace>(place);
    }
    const quint64 recordAt = le64(&locator[8]);
    Bytes record;
    if (le32(&locator[4]) != 0 || le32(&locator[16]) != 1 || recordAt > endOffset - kZip64LocatorSize
        || !readAt(file, recordAt, kZip64EndSize, record) || le32(record.data()) != kZip64EndSignature
        || recordAt + 12 + le64(&record[4]) != endOffset - kZip64LocatorSize || le32(&record[16]) != 0
        || le32(&record[20]) != 0 || le64(&record[24]) != le64(&record[32]))
        return std::nullopt;
    const DirectoryPlace place64{le64(&record[48]), le64(&record[40]), le64(&record[32]), recordAt};
    // The plain record holds each value or the marker that sends the reader here.
    const auto agrees = [](quint64 plain, quint64 wide, quint64 marker) { return plain == marker || plain == wide; };
    if (!agrees(place.entries, place64.entries, kCountInZip64) || !agrees(place.size, place64.size, kInZip64)
        || !agrees(place.at, place64.at, kInZip64))
        return std::nullopt;
    return place64;
}

struct Entry {
    ZipMember member;
    quint16 flags = 0;
    quint64 headerAt = 0;
};

// One directory entry at `at` in `directory`; `at` moves past it.
std::optional<Entry> directoryEntry(const Bytes& directory, std::size_t& at)
{
    if (directory.size() - at < kCentralHeaderSize)
        return std::nullopt;
    const unsigned char* entry = &directory[at];
    const std::size_t nameSize = le16(entry + 28);
    const std::size_t extraSize = le16(entry + 30);
    const std::size_t commentSize = le16(entry + 32);
    const std::size_t entrySize = kCentralHeaderSize + nameSize + extraSize + commentSize;
    if (le32(entry) != kCentralHeaderSignature || directory.size() - at < entrySize)
        return std::nullopt;
    at += entrySize;

    Entry e;
    e.flags = le16(entry + 8);
    if (le16(entry + 6) > kMaxVersionNeeded || (e.flags & ~kKnownFlags) != 0 || le16(entry + 10) != kDeflated
        || le16(entry + 34) != 0 || nameSize == 0)
        return std::nullopt;
    e.member.name.assign(reinterpret_cast<const char*>(entry + kCentralHeaderSize), nameSize);
    e.member.crc = le32(entry + 16);
    e.member.compressedSize = le32(entry + 20);
    e.member.size = le32(entry + 24);
    e.headerAt = le32(entry + 42);
    std::optional<Bytes> zip64 = zip64Block(entry + kCentralHeaderSize + nameSize, extraSize);
    if (!zip64)
        return std::nullopt;
    Zip64Values values(std::move(*zip64));
    if (!values.resolve(e.member.size) || !values.resolve(e.member.compressedSize) || !values.resolve(e.headerAt))
        return std::nullopt;
    return e;
}

// The local header agrees with the directory entry; sets where the data begins.
bool readLocalHeader(QFile& file, Entry& e)
{
    Bytes header;
    if (!readAt(file, e.headerAt, kLocalHeaderSize, header) || le32(header.data()) != kLocalHeaderSignature)
        return false;
    const std::size_t nameSize = le16(&header[26]);
    const std::size_t extraSize = le16(&header[28]);
    Bytes nameAndExtra;
    if (le16(&header[4]) > kMaxVersionNeeded || le16(&header[6]) != e.flags || le16(&header[8]) != kDeflated
        || le32(&header[14]) != e.member.crc || nameSize != e.member.name.size()
        || !readAt(file, e.headerAt + kLocalHeaderSize, nameSize + extraSize, nameAndExtra)
        || std::memcmp(nameAndExtra.data(), e.member.name.data(), nameSize) != 0)
        return false;
    std::optional<Bytes> zip64 = zip64Block(nameAndExtra.data() + nameSize, extraSize);
    if (!zip64)
        return false;
    // Here the zip64 block holds both sizes whenever either holds the marker.
    quint64 compressedSize = le32(&header[18]);
    quint64 size = le32(&header[22]);
    if (compressedSize == kInZip64 || size == kInZip64) {
        if (zip64->size() < 16)
            return false;
        size = le64(zip64->data());
        compressedSize = le64(zip64->data() + 8);
    }
    if (compressedSize != e.member.compressedSize || size != e.member.size)
        return false;
    e.member.dataAt = e.headerAt + kLocalHeaderSize + nameSize + extraSize;
    return true;
}

// Each member from its local header to the end of its data, apart from the next and
// before the directory.
bool membersApart(std::vector<Entry> entries, quint64 directoryAt)
{
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.headerAt < b.headerAt; });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipMember& member = entries[i].member;
        const quint64 next = i + 1 < entries.size() ? entries[i + 1].headerAt : directoryAt;
        if (member.dataAt > next || member.compressedSize > next - member.dataAt)
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<ZipMember>> readZipDirectory(QFile& package)
{
    const std::optional<DirectoryPlace> place = directoryPlace(package);
    // The directory fills the room between its recorded offset and the end record exactly.
    Bytes directory;
    if (!place || place->at > place->end || place->end - place->at != place->size
        || place->size > kMaxDirectorySize
        || !readAt(package, place->at, std::size_t(place->end - place->at), directory))
        return std::nullopt;
    std::vector<Entry> entries;
    for (std::size_t at = 0; at < directory.size();) {
        std::optional<Entry> entry = directoryEntry(directory, at);
        if (!entry || !readLocalHeader(package, *entry))
            return std::nullopt;
        entries.push_back(std::move(*entry));
    }
    if (entries.size() != place->entries || !membersApart(entries, place->at))
        return std::nullopt;
    std::vector<ZipMember> members;
    members.reserve(entries.size());
    for (Entry& entry : entries)
        members.push_back(std::move(entry.member));
    return members;
}
