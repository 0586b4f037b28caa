#include "workbook/GridWorkbookWriter.h"

#include "app/Exception.h"
#include "db/ColumnStore.h"
#include "db/PgQuery.h"
#include "grid/GridViewController.h"
#include "storage/SystemError.h"
#include "workbook/CNumericLocale.h"
#include "workbook/SheetRowFile.h"
#include "workbook/WorkbookFileName.h"
#include "workbook/WorkbookPackageCheck.h"

#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

constexpr qsizetype kCellTextMax = 32767;
using dates::kMsecsPerDay;
constexpr qint64 kExactIntegerMax = qint64(1) << 53;  // doubles hold every integer up to here

// Built-in number formats that spreadsheet programs show in the user's locale.
constexpr uint8_t kShortDateFormat = 14;
constexpr uint8_t kTimeFormat = 21;
constexpr uint8_t kDateTimeFormat = 22;

// The sheet's rows, which libxlsxwriter copies whole from the row file into the package.
const CountedElement kSheetRows{"xl/worksheets/sheet1.xml", "sheetData"};
// How far the sheet's own file outgrows its rows: its head, columns and tail.
constexpr quint64 kSheetFrameBytes = 64 * 1024;

enum class CellKind { Text, Integer, Float, Boolean, Date, DateTime, Time };

CellKind cellKindOf(DataType type)
{
    switch (type) {
    case DataType::Boolean: return CellKind::Boolean;
    case DataType::SmallInt:
    case DataType::Integer:
    case DataType::LargeInt: return CellKind::Integer;
    case DataType::Float:
    case DataType::Currency: return CellKind::Float;
    case DataType::Date: return CellKind::Date;
    case DataType::DateTime: return CellKind::DateTime;
    case DataType::Time: return CellKind::Time;
    default: return CellKind::Text;
    }
}

// A workbook numbers days from 1 January 1900 as day 1 and counts a 29 February 1900 that
// never was, so from 1 March 1900 on its day number equals ours (days since 1899-12-30).
// It has no days before 1900 nor after 9999, and no infinite ones.
std::optional<double> workbookDayNumber(qint64 msecs)
{
    if (msecs >= 2958466 * kMsecsPerDay)
        return std::nullopt;
    if (msecs >= 61 * kMsecsPerDay)
        return double(msecs) / kMsecsPerDay;
    if (msecs >= 2 * kMsecsPerDay)
        return double(msecs) / kMsecsPerDay - 1.0;
    return std::nullopt;
}

// The length of a UTF-8 text as a workbook counts it, in UTF-16 code units.
qsizetype workbookTextLength(std::string_view utf8)
{
    qsizetype units = 0;
    for (const unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80)
            ++units;
        if (c >= 0xF0)
            ++units;  // beyond the BMP: a surrogate pair
    }
    return units;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "_x0041_": how a workbook writes a character that XML cannot hold.
bool startsWithEscape(std::string_view text)
{
    return text.size() >= 7 && text.substr(0, 2) == "_x" && isHexDigit(text[2]) && isHexDigit(text[3])
        && isHexDigit(text[4]) && isHexDigit(text[5]) && text[6] == '_';
}

// libxlsxwriter escapes control characters that way; a text that holds such a sequence
// literally needs its "_" escaped in turn ("_x005F_"), or it would read back changed.
void assignCellText(std::string& out, std::string_view text)
{
    std::size_t at = text.find("_x");
    if (at == std::string_view::npos) {
        out.assign(text);
        return;
    }
    out.clear();
    std::size_t from = 0;
    for (; at != std::string_view::npos; at = text.find("_x", at + 1)) {
        if (startsWithEscape(text.substr(at))) {
            out.append(text.substr(from, at - from)).append("_x005F_");
            from = at + 1;
        }
    }
    out.append(text.substr(from));
}

struct ColumnSource {
    const ColumnStore* store = nullptr;  // null: the column shows no field
    CellKind kind = CellKind::Text;
};

// Closing is libxlsxwriter's one way to free a workbook and its temporary files. Left to
// this after an error, whose message says what went wrong; the file is discarded anyway.
class OpenWorkbook {
public:
    OpenWorkbook() = default;
    ~OpenWorkbook() { close(); }
    OpenWorkbook(const OpenWorkbook&) = delete;
    OpenWorkbook& operator=(const OpenWorkbook&) = delete;

    void reset(lxw_workbook* workbook) { workbook_ = workbook; }
    lxw_workbook* get() const { return workbook_; }
    void watchRowFile(lxw_worksheet* sheet) { rowFile_.emplace(sheet); }
    SheetRowFile& rowFile() { return *rowFile_; }

    // The library's error; errno holds the system's reason where there is one.
    lxw_error close()
    {
        if (!workbook_)
            return LXW_NO_ERROR;
        if (rowFile_)
            rowFile_->flushedBytes();  // nothing left buffered for a file left open
        errno = 0;
        const lxw_error error = workbook_close(std::exchange(workbook_, nullptr));
        const int reason = errno;
        if (rowFile_)
            rowFile_->closeIfLeftOpen();
        errno = reason;
        return error;
    }

private:
    lxw_workbook* workbook_ = nullptr;
    std::optional<SheetRowFile> rowFile_;
};

class SheetWriter {
public:
    SheetWriter(const GridViewController& view, const QString& fileName, const QString& outputPath);

    void writeHeaderAndWidths();
    void writeRows();
    void close();

private:
    void writeGroupRow(int displayRow);
    void writeStoredRow(int displayRow, int dataRow, const std::vector<ColumnSource>& sources, std::size_t storeRow);
    void writeEditedRow(int displayRow, int dataRow);
    void writeInteger(int displayRow, int dataRow, int column, qint64 value);
    void writeReal(int displayRow, int dataRow, int column, double value);
    void writeBoolean(int displayRow, int column, bool value);
    void writeMoment(int displayRow, int dataRow, int column, CellKind kind, qint64 msecs);
    void writeShownText(int displayRow, int dataRow, int column);
    void writeText(int displayRow, int column, const QString& text, lxw_format* format = nullptr);
    void writeText(int displayRow, int column, std::string_view utf8, lxw_format* format = nullptr);
    void check(lxw_error error) const;
    [[noreturn]] void fail(lxw_error error, int systemError = 0) const;
    [[noreturn]] void failIncomplete(int systemError, quint64 rowFileSize) const;
    [[noreturn]] void failWriting(const QString& reason) const;

    const GridViewController& view_;
    const QString fileName_;
    const QString outputPath_;
    const QString scratchFolder_;
    const QByteArray scratchFolderName_;
    OpenWorkbook workbook_;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* headerFormat_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
    lxw_format* dateTimeFormat_ = nullptr;
    lxw_format* timeFormat_ = nullptr;
    std::vector<ColumnSource> sources_;
    std::string text_;  // the text being written, NUL-terminated
};

SheetWriter::SheetWriter(const GridViewController& view, const QString& fileName, const QString& outputPath)
    : view_(view),
      fileName_(fileName),
      outputPath_(outputPath),
      scratchFolder_(QFileInfo(outputPath).absolutePath()),
      scratchFolderName_(QFile::encodeName(scratchFolder_))
{
    // Rows are streamed through temporary files, so memory stays flat. They go beside the
    // output rather than into $TMPDIR: often a small tmpfs, which would hold them in memory,
    // and a folder the output's checks do not cover.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(scratchFolderName_.constData());
    options.use_zip64 = LXW_TRUE;  // a million rows of text can pass the 4 GB of plain zip
    workbook_.reset(workbook_new_opt(QFile::encodeName(outputPath).constData(), &options));
    if (!workbook_.get())
        fail(LXW_ERROR_MEMORY_MALLOC_FAILED);

    const QByteArray sheetName = worksheetNameFor(fileName).toUtf8();
    errno = 0;
    sheet_ = workbook_add_worksheet(workbook_.get(), sheetName.isEmpty() ? nullptr : sheetName.constData());
    if (!sheet_)
        fail(LXW_ERROR_CREATING_TMPFILE, errno);  // the name is valid: only its temporary file can fail
    workbook_.watchRowFile(sheet_);

    const auto numberFormat = [this](uint8_t index) {
        lxw_format* format = workbook_add_format(workbook_.get());
        if (!format)
            fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
        format_set_num_format_index(format, index);
        return format;
    };
    dateFormat_ = numberFormat(kShortDateFormat);
    dateTimeFormat_ = numberFormat(kDateTimeFormat);
    timeFormat_ = numberFormat(kTimeFormat);
    headerFormat_ = workbook_add_format(workbook_.get());
    if (!headerFormat_)
        fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    format_set_bold(headerFormat_);

    const PgQuery* query = view.dataSet();
    for (int c = 0; c < view.columnCount(); ++c) {
        const int field = view.column(c).fieldIndex;
        if (query && query->active() && field >= 0)
            sources_.push_back({&query->column(field), cellKindOf(query->field(field).dataType())});
        else
            sources_.push_back({});
    }
}

void SheetWriter::close()
{
    const std::optional<quint64> rowBytes = workbook_.rowFile().flushedBytes();
    const int rowFileError = errno;
    const quint64 rowFileSize = workbook_.rowFile().sizeOnDisk();
    const lxw_error error = workbook_.close();
    if (error != LXW_NO_ERROR)
        fail(error, errno);
    if (!rowBytes)
        failIncomplete(rowFileError, rowFileSize);
    if (!isWholeWorkbookPackage(outputPath_, kSheetRows, *rowBytes))
        failIncomplete(0, rowFileSize);
}

void SheetWriter::check(lxw_error error) const
{
    if (error != LXW_NO_ERROR)
        fail(error);
}

// Errors of files and zip streams leave the system's reason in errno, which says more
// ("No space left on device") than libxlsxwriter's own text.
void SheetWriter::fail(lxw_error error, int systemError) const
{
    const bool fileError = error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE
        || error == LXW_ERROR_READING_TMPFILE || error == LXW_ERROR_ZIP_FILE_OPERATION
        || error == LXW_ERROR_ZIP_FILE_ADD || error == LXW_ERROR_ZIP_CLOSE;
    if (!fileError)
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName_, QString::fromUtf8(lxw_strerror(error))));
    failWriting(systemError != 0 ? systemErrorText(systemError) : QString::fromUtf8(lxw_strerror(error)));
}

// libxlsxwriter lets writes to its temporary files fail unnoticed, so the system's reason
// is known only when the last flush of the row file fails, or, inferred, when the sheet's
// files reach the file size limit. Only where neither tells is the reason a guess.
void SheetWriter::failIncomplete(int systemError, quint64 rowFileSize) const
{
    rlimit limit{};
    if (systemError == 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rowFileSize + kSheetFrameBytes >= limit.rlim_cur)
        systemError = EFBIG;
    if (systemError != 0)
        failWriting(systemErrorText(systemError));
    throw Exception(QStringLiteral("Cannot write file \"%1\". The workbook came out incomplete: the folder \"%2\" may "
                                   "be full.")
                        .arg(fileName_, scratchFolder_));
}

// A file error concerns the folder of the output and the temporary files, which is named
// where it is not the file's own (the workbook made elsewhere and copied over the file).
void SheetWriter::failWriting(const QString& reason) const
{
    if (QFileInfo(fileName_).absolutePath() == scratchFolder_)
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName_, reason));
    throw Exception(QStringLiteral("Cannot write file \"%1\" in the folder \"%2\", where it is made first. %3")
                        .arg(fileName_, scratchFolder_, reason));
}

void SheetWriter::writeHeaderAndWidths()
{
    for (int c = 0; c < view_.columnCount(); ++c) {
        const int width = view_.column(c).width;
        if (width > 0)
            check(worksheet_set_column_pixels(sheet_, lxw_col_t(c), lxw_col_t(c), uint32_t(width), nullptr));
        writeText(-1, c, view_.headerText(c), headerFormat_);
    }
    worksheet_freeze_panes(sheet_, 1, 0);
}

void SheetWriter::writeRows()
{
    const PgQuery* query = view_.dataSet();
    const int edited = query && query->active() ? query->editingRow() : -1;
    for (int i = 0; i < view_.rowCount(); ++i) {
        const GridViewController::Row row = view_.row(i);
        if (row.isGroup)
            writeGroupRow(i);
        else if (row.dataRow == edited)
            writeEditedRow(i, row.dataRow);
        else
            writeStoredRow(i, row.dataRow, sources_, std::size_t(row.dataRow));
    }
}

void SheetWriter::writeGroupRow(int displayRow)
{
    writeText(displayRow, 0, view_.groupRowText(displayRow));
}

// The row in editing holds its values apart from the stored columns, as the screen shows
// them: it is written from a one-row copy of them.
void SheetWriter::writeEditedRow(int displayRow, int dataRow)
{
    std::vector<ColumnStore> copies;
    copies.reserve(sources_.size());  // the sources point into it
    std::vector<ColumnSource> sources;
    for (int c = 0; c < int(sources_.size()); ++c) {
        const ColumnSource& stored = sources_[std::size_t(c)];
        if (!stored.store) {
            sources.push_back({});
            continue;
        }
        ColumnStore& copy = copies.emplace_back(stored.store->storage());
        copy.appendNull();
        copy.set(0, view_.value(dataRow, c));
        sources.push_back({&copy, stored.kind});
    }
    writeStoredRow(displayRow, dataRow, sources, 0);
}

// `storeRow` is the row in the sources' columns; `dataRow` the dataset's, whose shown text
// stands in for a value that no cell holds exactly.
void SheetWriter::writeStoredRow(int displayRow, int dataRow, const std::vector<ColumnSource>& sources, std::size_t storeRow)
{
    for (int c = 0; c < int(sources.size()); ++c) {
        const ColumnSource& source = sources[std::size_t(c)];
        if (!source.store || source.store->isNull(storeRow))
            continue;
        switch (source.kind) {
        case CellKind::Text: writeText(displayRow, c, source.store->utf8(storeRow)); break;
        case CellKind::Integer: writeInteger(displayRow, dataRow, c, source.store->integer(storeRow)); break;
        case CellKind::Float: writeReal(displayRow, dataRow, c, source.store->real(storeRow)); break;
        case CellKind::Boolean: writeBoolean(displayRow, c, source.store->boolean(storeRow)); break;
        case CellKind::Date:
        case CellKind::DateTime:
        case CellKind::Time: writeMoment(displayRow, dataRow, c, source.kind, source.store->msecs(storeRow)); break;
        }
    }
}

void SheetWriter::writeInteger(int displayRow, int dataRow, int column, qint64 value)
{
    if (value > kExactIntegerMax || value < -kExactIntegerMax)
        writeShownText(displayRow, dataRow, column);
    else
        check(worksheet_write_number(sheet_, lxw_row_t(displayRow + 1), lxw_col_t(column), double(value), nullptr));
}

void SheetWriter::writeReal(int displayRow, int dataRow, int column, double value)
{
    if (!std::isfinite(value))
        writeShownText(displayRow, dataRow, column);
    else
        check(worksheet_write_number(sheet_, lxw_row_t(displayRow + 1), lxw_col_t(column), value, nullptr));
}

void SheetWriter::writeBoolean(int displayRow, int column, bool value)
{
    check(worksheet_write_boolean(sheet_, lxw_row_t(displayRow + 1), lxw_col_t(column), value, nullptr));
}

void SheetWriter::writeMoment(int displayRow, int dataRow, int column, CellKind kind, qint64 msecs)
{
    const auto row = lxw_row_t(displayRow + 1);
    const auto col = lxw_col_t(column);
    if (kind == CellKind::Time) {
        check(worksheet_write_number(sheet_, row, col, double(msecs) / kMsecsPerDay, timeFormat_));
        return;
    }
    const std::optional<double> day = workbookDayNumber(msecs);
    if (!day)
        writeShownText(displayRow, dataRow, column);
    else
        check(worksheet_write_number(sheet_, row, col, *day, kind == CellKind::Date ? dateFormat_ : dateTimeFormat_));
}

void SheetWriter::writeShownText(int displayRow, int dataRow, int column)
{
    writeText(displayRow, column, view_.displayText(dataRow, column));
}

void SheetWriter::writeText(int displayRow, int column, const QString& text, lxw_format* format)
{
    const QByteArray utf8 = text.toUtf8();
    writeText(displayRow, column, std::string_view(utf8.constData(), std::size_t(utf8.size())), format);
}

// displayRow -1 is the header.
void SheetWriter::writeText(int displayRow, int column, std::string_view utf8, lxw_format* format)
{
    if (qsizetype(utf8.size()) > kCellTextMax) {
        const qsizetype length = workbookTextLength(utf8);
        if (length > kCellTextMax) {
            throw Exception(QStringLiteral("Cannot export the grid: the text in column \"%1\" of row %2 has %3 "
                                           "characters, more than the %4 that a workbook cell holds.")
                                .arg(view_.headerText(column))
                                .arg(displayRow + 1)
                                .arg(length)
                                .arg(kCellTextMax));
        }
    }
    assignCellText(text_, utf8);
    check(worksheet_write_string(sheet_, lxw_row_t(displayRow + 1), lxw_col_t(column), text_.c_str(), format));
}

void checkViewFitsWorksheet(const GridViewController& view)
{
    const qint64 rows = qint64(view.rowCount()) + 1;
    if (rows > LXW_ROW_MAX) {
        throw Exception(QStringLiteral("Cannot export the grid: it shows %1 rows, and a worksheet holds at most "
                                       "%2 below its header.")
                            .arg(view.rowCount())
                            .arg(LXW_ROW_MAX - 1));
    }
    if (view.columnCount() > LXW_COL_MAX) {
        throw Exception(QStringLiteral("Cannot export the grid: it shows %1 columns, and a worksheet holds at "
                                       "most %2.")
                            .arg(view.columnCount())
                            .arg(LXW_COL_MAX));
    }
}

}  // namespace

void writeGridWorkbook(const GridViewController& view, const QString& fileName, const QString& outputPath)
{
    checkViewFitsWorksheet(view);
    const CNumericLocale cNumbers;
    SheetWriter writer(view, fileName, outputPath);
    writer.writeHeaderAndWidths();
    writer.writeRows();
    writer.close();
}
