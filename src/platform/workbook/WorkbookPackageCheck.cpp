/*
 * Checks a finished workbook package by reading it back. readZipDirectory lists the members, and
 * each member, in directory order, is inflated by unpackMember through one shared pair of 1 MiB
 * buffers and fed to its own MemberParser. In the member named by CountedElement, the counted
 * element's content is measured; everything else in every member is parsed. A bad directory, a bad
 * deflate stream, a size or checksum mismatch, or a malformed document fails the whole check.
 */
#include "workbook/WorkbookPackageCheck.h"

#include "workbook/ZipDirectory.h"

#include <QFile>

#include <expat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The unpacked text goes to the parser in whole pieces of this size, the last excepted.
constexpr std::size_t kChunk = std::size_t(1) << 20;

// Deleter for the unique_ptr that owns the expat parser, so the parser is freed on every exit
// path.
struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Feeds a member to expat as it is unpacked. When the member holds the counted element,
// that element's content goes past the parser and is counted: the parser sees the element
// empty. Its start tag and end tag are found with memmem; a text cannot hold a "<".
class MemberParser {
public:
    // An empty name counts nothing: no tags are built, the phase starts at After, and every byte
    // goes to expat.
    explicit MemberParser(std::string_view counted)
        : parser_(XML_ParserCreate(nullptr)),
          countedName_(counted),
          open_(counted.empty() ? std::string() : "<" + std::string(counted) + ">"),
          close_(counted.empty() ? std::string() : "</" + std::string(counted) + ">")
    {
        phase_ = open_.empty() ? Phase::After : Phase::Before;
        if (parser_ && !counted.empty()) {
            XML_SetUserData(parser_.get(), this);
            // Notes only whether an element of the counted name was opened; finish relies on this
            // when the literal open tag never matched.
            XML_SetStartElementHandler(parser_.get(), [](void* self, const XML_Char* name, const XML_Char**) {
                auto* parser = static_cast<MemberParser*>(self);
                parser->sawCounted_ = parser->sawCounted_ || parser->countedName_ == name;
            });
        }
    }

    // Example, fed "<a><sheetData>xyz</sheetData></a>" in one piece: the open tag ends at 14, so
    // "<a><sheetData>" is parsed and the content begins at 14. The close tag then ends 15 bytes
    // into "xyz</sheetData></a>", so the count is 14 + 15 - 12 - 14 = 3. Expat sees
    // "<sheetData></sheetData>" and then "</a>".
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
                // offset_ + *end is the absolute end of the close tag, so the count holds even
                // when the content spans many pieces.
                counted_ = offset_ + *end - close_.size() - contentBegin_;
                phase_ = Phase::After;
                // Bytes of a close tag split across pieces were skipped as content, so the whole
                // tag is handed to expat here.
                parse(close_);
                advance(data, *end);
            }
        }
        if (phase_ == Phase::After)
            parse(data);
        // advance has already added the bytes it dropped, so offset_ ends at the total fed.
        offset_ += data.size();
    }

    // The counted bytes, once the document has ended well-formed; nothing otherwise.
    std::optional<quint64> finish()
    {
        // An element without content is written empty: "<sheetData/>".
        const bool counted = phase_ == Phase::After || (phase_ == Phase::Before && sawCounted_);
        // The final call with isFinal set lets expat reject an unclosed document; a parser that
        // XML_ParserCreate failed to make also gives nothing.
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
        // joint is the kept tail from earlier pieces followed by as many bytes of this piece, so a
        // tag cut between pieces is found and its end is given relative to data. Example: with
        // tail "<sheetD" and data "ata>xy", "<sheetData>" is found at 0 and ends at 0 + 11 - 7 =
        // 4.
        const std::string joint = tail_ + std::string(data.substr(0, std::min(data.size(), tag.size() - 1)));
        std::optional<std::size_t> end;
        if (const std::size_t at = joint.find(tag); at != std::string::npos)
            end = at + tag.size() - tail_.size();
        else if (const void* at = memmem(data.data(), data.size(), tag.data(), tag.size()))
            end = std::size_t(static_cast<const char*>(at) - data.data()) + tag.size();
        // The tail keeps at most tag.size()-1 bytes and joint takes at most that many from data,
        // so any match in joint crosses the boundary.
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

class Inflater {
public:
    // Negative window bits make zlib read raw deflate, as zip members store it. ready_ keeps
    // inflateEnd from running on a stream that never initialised.
    Inflater() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (ready_)
            inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ready() const { return ready_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ready_ = false;
};

struct Buffers {
    std::vector<unsigned char> packed = std::vector<unsigned char>(kChunk);
    std::vector<unsigned char> unpacked = std::vector<unsigned char>(kChunk);
};

// Unpacks a member whole and feeds it to the parser: its deflate stream must end exactly
// at the last of its compressed bytes, and unpack to the recorded size and checksum.
bool unpackMember(QFile& package, const ZipMember& member, MemberParser& parser, Buffers& buffers)
{
    Inflater inflater;
    if (!inflater.ready() || !package.seek(qint64(member.dataAt)))
        return false;
    z_stream& z = inflater.stream();
    quint64 packedLeft = member.compressedSize;
    quint64 unpacked = 0;
    uLong crc = crc32(0, nullptr, 0);
    std::size_t filled = 0;
    // Packed bytes are read in pieces of at most 1 MiB. Unpacked bytes reach the checksum and the
    // parser only when the buffer is full or the stream ends; for example, 2.5 MiB goes in as 1, 1
    // and 0.5 MiB.
    for (bool ended = false; !ended;) {
        if (z.avail_in == 0) {
            if (packedLeft == 0)
                return false;  // a stream that never ends
            const qint64 want = qint64(std::min<quint64>(packedLeft, buffers.packed.size()));
            if (package.read(reinterpret_cast<char*>(buffers.packed.data()), want) != want)
                return false;
            packedLeft -= quint64(want);
            z.next_in = buffers.packed.data();
            z.avail_in = uInt(want);
        }
        z.next_out = buffers.unpacked.data() + filled;
        z.avail_out = uInt(buffers.unpacked.size() - filled);
        const int status = inflate(&z, Z_NO_FLUSH);
        filled = buffers.unpacked.size() - z.avail_out;
        ended = status == Z_STREAM_END;
        // Z_BUF_ERROR means no progress was possible; it is accepted when the input is spent or
        // the output is full, since the next pass refills one of them.
        if (!ended && status != Z_OK && !(status == Z_BUF_ERROR && (z.avail_in == 0 || z.avail_out == 0)))
            return false;
        if (ended || filled == buffers.unpacked.size()) {
            crc = crc32_z(crc, buffers.unpacked.data(), filled);
            unpacked += filled;
            parser.feed(std::string_view(reinterpret_cast<const char*>(buffers.unpacked.data()), filled));
            filled = 0;
        }
    }
    // Both counts at zero mean the stream ended exactly at the last compressed byte; any trailing
    // bytes fail.
    return z.avail_in == 0 && packedLeft == 0 && unpacked == member.size && crc == member.crc;
}

}  // namespace

std::optional<quint64> countedWorkbookContent(const QString& path, const CountedElement& counted)
{
    QFile package(path);
    if (!package.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<std::vector<ZipMember>> members = readZipDirectory(package);
    if (!members)
        return std::nullopt;
    Buffers buffers;
    std::optional<quint64> countedBytes;
    for (const ZipMember& member : *members) {
        const bool holdsCounted = member.name == counted.member;
        // Other members get an empty name, so they are parsed whole.
        MemberParser parser(holdsCounted ? counted.element : "");
        if (!unpackMember(package, member, parser, buffers))
            return std::nullopt;
        const std::optional<quint64> count = parser.finish();
        if (!count)
            return std::nullopt;
        // If two members share the counted name, the later one's count is kept.
        if (holdsCounted)
            countedBytes = count;
    }
    return countedBytes;
}

bool isWholeWorkbookPackage(const QString& path, const CountedElement& counted, quint64 bytes)
{
    // A nothing result never equals bytes, so any failure gives false.
    return countedWorkbookContent(path, counted) == bytes;
}
