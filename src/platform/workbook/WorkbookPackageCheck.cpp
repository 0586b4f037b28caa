#include "workbook/WorkbookPackageCheck.h"

#include <QFile>

#include <unzip.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kChunk = std::size_t(1) << 20;
constexpr std::size_t kHeadKept = 1024;  // enough for the XML declaration and the root's start tag
constexpr std::size_t kTailKept = 256;

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The name of the document's root element, from the first start tag.
std::string_view rootName(std::string_view head)
{
    std::size_t at = 0;
    while ((at = head.find('<', at)) != std::string_view::npos) {
        ++at;
        if (at < head.size() && head[at] != '?' && head[at] != '!')
            break;
    }
    if (at == std::string_view::npos)
        return {};
    std::size_t end = at;
    while (end < head.size() && !isXmlSpace(head[end]) && head[end] != '>' && head[end] != '/')
        ++end;
    return end < head.size() ? head.substr(at, end - at) : std::string_view();
}

bool endsWithRootClosed(std::string_view head, std::string_view tail)
{
    const std::string_view root = rootName(head);
    while (!tail.empty() && isXmlSpace(tail.back()))
        tail.remove_suffix(1);
    return !root.empty() && tail.ends_with("</" + std::string(root) + ">");
}

void keepTail(std::string& tail, std::string_view data)
{
    if (data.size() >= kTailKept) {
        tail.assign(data.substr(data.size() - kTailKept));
        return;
    }
    tail.append(data);
    if (tail.size() > kTailKept)
        tail.erase(0, tail.size() - kTailKept);
}

// Unpacks the current member; unzCloseCurrentFile compares its size and checksum.
bool currentMemberIsWhole(unzFile zip, std::vector<char>& chunk)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    std::string head;
    std::string tail;
    int read = 0;
    while ((read = unzReadCurrentFile(zip, chunk.data(), unsigned(chunk.size()))) > 0) {
        const std::string_view data(chunk.data(), std::size_t(read));
        if (head.size() < kHeadKept)
            head.append(data.substr(0, kHeadKept - head.size()));
        keepTail(tail, data);
    }
    const bool unpacked = unzCloseCurrentFile(zip) == UNZ_OK && read == 0;
    return unpacked && endsWithRootClosed(head, tail);
}

}  // namespace

bool isWholeWorkbookPackage(const QString& path)
{
    const std::unique_ptr<void, ZipCloser> zip(unzOpen64(QFile::encodeName(path).constData()));
    if (!zip)
        return false;
    std::vector<char> chunk(kChunk);
    int members = 0;
    int status = unzGoToFirstFile(zip.get());
    for (; status == UNZ_OK; status = unzGoToNextFile(zip.get()), ++members) {
        if (!currentMemberIsWhole(zip.get(), chunk))
            return false;
    }
    return status == UNZ_END_OF_LIST_OF_FILE && members > 0;
}
