#pragma once
#include <QtGlobal>

#include <optional>
#include <string>
#include <vector>

class QFile;

// One member of a zip package, as its directory entry and its local header agree on it.
struct ZipMember {
    std::string name;
    quint32 crc = 0;
    quint64 compressedSize = 0;
    quint64 size = 0;
    quint64 dataAt = 0;  // where its deflated data begins
};

// The members of a zip package in the order its directory lists them, read from the raw
// bytes with nothing passed over, as strictly as `unzip -t` reads them and no looser than
// what libxlsxwriter writes. Nothing when any of these fails:
// - the end record (zip64 where it has one) closes the file, and the directory ends
//   exactly where the end record begins: its recorded offset and size are those walked,
//   and so is its entry count;
// - every entry is deflated, not encrypted, needs no data descriptor and no version
//   beyond 4.5, and its extra field's blocks chain exactly to the field's end;
// - every local header names the member as the directory does, with the same flags,
//   method, checksum and sizes, and its extra field chains the same way;
// - no two members' headers and data overlap, and none reaches into the directory.
// Whether each member's data unpacks to its size and checksum is for the caller to see.
std::optional<std::vector<ZipMember>> readZipDirectory(QFile& package);
