/*
 * Tracks libxlsxwriter's row file for one sheet through the sheet's FILE pointer. Its descriptor,
 * device and inode are stored at construction, because they are needed later when the library may
 * no longer keep that file. Call flushedBytes before workbook_close, and closeIfLeftOpen after it.
 */
#include "workbook/SheetRowFile.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

SheetRowFile::SheetRowFile(lxw_worksheet* sheet) : sheet_(sheet)
{
    struct stat info {};
    if (sheet->optimize_tmpfile && ::fstat(fileno(sheet->optimize_tmpfile), &info) == 0) {
        fd_ = fileno(sheet->optimize_tmpfile);
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
}

std::optional<quint64> SheetRowFile::flushedBytes()
{
    FILE* file = sheet_->optimize_tmpfile;
    if (!file)
        return std::nullopt;
    // In constant-memory mode the latest row stays in memory until the next row starts, so without
    // this call its bytes would be missing from the count.
    lxw_worksheet_write_single_row(sheet_);
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file))
        return std::nullopt;
    const off_t bytes = ftello(file);
    return bytes < 0 ? std::nullopt : std::optional<quint64>(quint64(bytes));
}

quint64 SheetRowFile::sizeOnDisk() const
{
    struct stat info {};
    return fd_ >= 0 && ::fstat(fd_, &info) == 0 ? quint64(info.st_size) : 0;
}

void SheetRowFile::closeIfLeftOpen() const
{
    struct stat info {};
    // The descriptor is closed only if it still names the same deleted file; if the library has
    // already closed the file, that number may since belong to another file.
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && info.st_dev == device_ && info.st_ino == inode_ && info.st_nlink == 0)
        ::close(fd_);
}
