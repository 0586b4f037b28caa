#include "workbook/WorkbookPackageCheck.h"

#include <QFile>

#include <expat.h>
#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kChunk = std::size_t(1) << 20;
constexpr quint32 kLocalHeaderSignature = 0x04034b50;
constexpr quint32 kCentralHeaderSignature = 0x02014b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr quint32 kInZip64Extra = 0xFFFFFFFF;

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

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

// Where one member lies in the file: from its local header to the end of its data.
struct Extent {
    quint64 begin = 0;
    quint64 end = 0;
};

// The raw bytes of the package, for what minizip does not compare: the local header's
// name against the directory's, and where each member lies.
class RawPackage {
public:
    explicit RawPackage(const QString& path) : file_(path) { open_ = file_.open(QIODevice::ReadOnly); }

    bool read(quint64 at, std::size_t size, std::vector<unsigned char>& out)
    {
        out.resize(size);
        return open_ && file_.seek(qint64(at)) && file_.read(reinterpret_cast<char*>(out.data()), qint64(size)) == qint64(size);
    }

private:
    QFile file_;
    bool open_ = false;
};

// The local header's offset from the directory entry at `entryAt`, through the zip64
// extra field when the entry holds the marker.
std::optional<quint64> localHeaderOffset(RawPackage& raw, quint64 entryAt)
{
    std::vector<unsigned char> entry;
    if (!raw.read(entryAt, kCentralHeaderSize, entry) || le32(entry.data()) != kCentralHeaderSignature)
        return std::nullopt;
    const quint32 offset = le32(&entry[42]);
    if (offset != kInZip64Extra)
        return offset;
    const quint16 nameLength = le16(&entry[28]);
    const quint16 extraLength = le16(&entry[30]);
    std::vector<unsigned char> extra;
    if (!raw.read(entryAt + kCentralHeaderSize + nameLength, extraLength, extra))
        return std::nullopt;
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const quint16 id = le16(&extra[at]);
        const quint16 size = le16(&extra[at + 2]);
        if (id == 0x0001) {
            // The 64-bit values present, in order: sizes first where they hold the marker.
            std::size_t field = at + 4;
            field += le32(&entry[24]) == kInZip64Extra ? 8 : 0;
            field += le32(&entry[20]) == kInZip64Extra ? 8 : 0;
            if (field + 8 > at + 4 + size || field + 8 > extra.size())
                return std::nullopt;
            return le64(&extra[field]);
        }
        at += 4 + std::size_t(size);
    }
    return std::nullopt;
}

// The member's extent, when its local header is one and names `name`.
std::optional<Extent> memberExtent(RawPackage& raw, quint64 entryAt, const std::string& name, quint64 compressedSize)
{
    const std::optional<quint64> begin = localHeaderOffset(raw, entryAt);
    std::vector<unsigned char> header;
    if (!begin || !raw.read(*begin, kLocalHeaderSize, header) || le32(header.data()) != kLocalHeaderSignature)
        return std::nullopt;
    const quint16 nameLength = le16(&header[26]);
    const quint16 extraLength = le16(&header[28]);
    std::vector<unsigned char> localName;
    if (nameLength != name.size() || !raw.read(*begin + kLocalHeaderSize, nameLength, localName)
        || std::memcmp(localName.data(), name.data(), name.size()) != 0)
        return std::nullopt;
    return Extent{*begin, *begin + kLocalHeaderSize + nameLength + extraLength + compressedSize};
}

bool extentsApart(std::vector<Extent> extents, quint64 directoryAt)
{
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.begin < b.begin; });
    for (std::size_t i = 0; i < extents.size(); ++i) {
        const quint64 next = i + 1 < extents.size() ? extents[i + 1].begin : directoryAt;
        if (extents[i].end > next)
            return false;
    }
    return true;
}

// Feeds a member to expat as it is unpacked. When the member holds the counted element,
// that element's content goes past the parser and is counted: the parser sees the element
// empty. Its start tag and end tag are found with memmem; a text cannot hold a "<".
class MemberParser {
public:
    explicit MemberParser(std::string_view counted)
        : parser_(XML_ParserCreate(nullptr)),
          countedName_(counted),
          open_(counted.empty() ? std::string() : "<" + std::string(counted) + ">"),
          close_(counted.empty() ? std::string() : "</" + std::string(counted) + ">")
    {
        phase_ = open_.empty() ? Phase::After : Phase::Before;
        if (parser_ && !counted.empty()) {
            XML_SetUserData(parser_.get(), this);
            XML_SetStartElementHandler(parser_.get(), [](void* self, const XML_Char* name, const XML_Char**) {
                auto* parser = static_cast<MemberParser*>(self);
                parser->sawCounted_ = parser->sawCounted_ || parser->countedName_ == name;
            });
        }
    }

    void feed(std::string_view data)
    {
        if (phase_ == Phase::Before) {
            const std::optional<std::size_t> end = tagEnd(data, open_);
            if (!end) {
                parse(data);
            } else {
                parse(data.substr(0, *end));
                contentBegin_ = offset_ + *end;
                phase_ = Phase::Inside;
                advance(data, *end);
            }
        }
        if (phase_ == Phase::Inside) {
            const std::optional<std::size_t> end = tagEnd(data, close_);
            if (end) {
                counted_ = offset_ + *end - close_.size() - contentBegin_;
                phase_ = Phase::After;
                parse(close_);
                advance(data, *end);
            }
        }
        if (phase_ == Phase::After)
            parse(data);
        offset_ += data.size();
    }

    // The counted bytes, once the document has ended well-formed; nothing otherwise.
    std::optional<quint64> finish()
    {
        // An element without content is written empty: "<sheetData/>".
        const bool counted = phase_ == Phase::After || (phase_ == Phase::Before && sawCounted_);
        if (!parser_ || XML_Parse(parser_.get(), "", 0, XML_TRUE) != XML_STATUS_OK || !wellFormed_ || !counted)
            wellFormed_ = false;
        return wellFormed_ ? std::optional<quint64>(counted_) : std::nullopt;
    }

private:
    enum class Phase { Before, Inside, After };

    void parse(std::string_view data)
    {
        if (wellFormed_ && parser_ && !data.empty())
            wellFormed_ = XML_Parse(parser_.get(), data.data(), int(data.size()), XML_FALSE) == XML_STATUS_OK;
    }

    // Drops the first `length` bytes of `data`, keeping offsets right.
    void advance(std::string_view& data, std::size_t length)
    {
        offset_ += length;
        data.remove_prefix(length);
        tail_.clear();
    }

    // Where in `data` the tag ends, also when it began in the data fed before.
    std::optional<std::size_t> tagEnd(std::string_view data, const std::string& tag)
    {
        const std::string joint = tail_ + std::string(data.substr(0, std::min(data.size(), tag.size() - 1)));
        std::optional<std::size_t> end;
        if (const std::size_t at = joint.find(tag); at != std::string::npos)
            end = at + tag.size() - tail_.size();
        else if (const void* at = memmem(data.data(), data.size(), tag.data(), tag.size()))
            end = std::size_t(static_cast<const char*>(at) - data.data()) + tag.size();
        const std::string_view kept = data.size() >= tag.size() - 1 ? data.substr(data.size() - (tag.size() - 1)) : data;
        tail_ = (tail_ + std::string(kept));
        if (tail_.size() > tag.size() - 1)
            tail_.erase(0, tail_.size() - (tag.size() - 1));
        return end;
    }

    std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
    const std::string countedName_;
    const std::string open_;
    const std::string close_;
    Phase phase_ = Phase::After;
    std::string tail_;
    quint64 offset_ = 0;
    quint64 contentBegin_ = 0;
    quint64 counted_ = 0;
    bool wellFormed_ = true;
    bool sawCounted_ = false;
};

struct MemberReading {
    bool sound = false;
    std::optional<quint64> counted;  // for the member with the counted element
};

// Unpacks the current member whole. minizip compares the checksum only once the recorded
// size has been read, so a member that unpacks shorter escapes it unless the bytes are
// counted here.
MemberReading readCurrentMember(unzFile zip, const unz_file_info64& info, std::string_view countedElement,
                                std::vector<char>& chunk)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return {};
    MemberParser parser(countedElement);
    quint64 unpacked = 0;
    int read = 0;
    while ((read = unzReadCurrentFile(zip, chunk.data(), unsigned(chunk.size()))) > 0) {
        unpacked += quint64(read);
        parser.feed(std::string_view(chunk.data(), std::size_t(read)));
    }
    const bool unpackedWhole = read == 0 && unpacked == info.uncompressed_size;
    const bool checksumRight = unzCloseCurrentFile(zip) == UNZ_OK;
    const std::optional<quint64> counted = parser.finish();
    if (!unpackedWhole || !checksumRight || !counted)
        return {};
    return {true, countedElement.empty() ? std::nullopt : counted};
}

std::string currentMemberName(unzFile zip, unz_file_info64& info)
{
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return {};
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
        return {};
    return name;
}

}  // namespace

std::optional<quint64> countedWorkbookContent(const QString& path, const CountedElement& counted)
{
    const QByteArray encodedPath = QFile::encodeName(path);
    const std::unique_ptr<void, ZipCloser> zip(unzOpen64(encodedPath.constData()));
    if (!zip)
        return std::nullopt;
    RawPackage raw(path);
    std::vector<char> chunk(kChunk);
    std::vector<Extent> extents;
    std::optional<quint64> directoryAt;
    std::optional<quint64> countedBytes;
    int status = unzGoToFirstFile(zip.get());
    for (; status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
        unz_file_info64 info{};
        const std::string name = currentMemberName(zip.get(), info);
        const quint64 entryAt = unzGetOffset64(zip.get());
        if (!directoryAt)
            directoryAt = entryAt;
        const std::optional<Extent> extent = memberExtent(raw, entryAt, name, info.compressed_size);
        if (name.empty() || !extent)
            return std::nullopt;
        extents.push_back(*extent);
        const bool holdsCounted = name == counted.member;
        const MemberReading reading = readCurrentMember(zip.get(), info, holdsCounted ? counted.element : "", chunk);
        if (!reading.sound)
            return std::nullopt;
        if (holdsCounted)
            countedBytes = reading.counted;
    }
    if (status != UNZ_END_OF_LIST_OF_FILE || !directoryAt || !extentsApart(extents, *directoryAt))
        return std::nullopt;
    return countedBytes;
}

bool isWholeWorkbookPackage(const QString& path, const CountedElement& counted, quint64 bytes)
{
    return countedWorkbookContent(path, counted) == bytes;
}
