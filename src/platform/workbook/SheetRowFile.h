#pragma once
#include <QtGlobal>

#include <optional>
#include <sys/types.h>

struct lxw_worksheet;

// The file in which libxlsxwriter, in constant-memory mode, keeps a sheet's rows until it
// copies them whole between the sheet's <sheetData> and </sheetData> as the workbook is
// closed (`optimize_tmpfile` of lxw_worksheet). It is created deleted, so a file left open
// keeps its room taken until the process ends.
class SheetRowFile {
public:
    explicit SheetRowFile(lxw_worksheet* sheet);

    // Writes the row still held in memory, flushes, and gives the file's byte count; nothing
    // when a write to it has failed (its error flag), `errno` then set where known.
    std::optional<quint64> flushedBytes();
    // The file's size on disk.
    quint64 sizeOnDisk() const;
    // libxlsxwriter closes the file only once it copies it: a close that fails before that
    // leaves it open. Call after workbook_close, flushed before.
    void closeIfLeftOpen() const;

private:
    lxw_worksheet* sheet_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
