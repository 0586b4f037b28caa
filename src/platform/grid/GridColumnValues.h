#pragma once
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <map>
#include <vector>

class GridSortKey;
class GridTextKeys;
class PgQuery;

// The distinct values of a column among the rows that `pass` marks, as a column's header
// list offers them: one data row stands for each value, in the column's order (`order`,
// ascending); blanks (null, empty text) are left out. Values are told apart as the filter
// tells them apart (`equality`: for text, the filter's copy, so that letter case splits no
// value where the filter ignores it), floats by the digits shown and date-times by the
// minute shown, so that each entry is one value as the grid shows it.
//
// Linear in the rows once a field's order is known: a column of few values is gathered by
// hashing; for one of many, every row of the field is sorted once by the radix sort and
// that order kept (per field, as long as the dataset's rows and the text copy stay), so
// that a later list only walks it.
class GridColumnValues : public QObject {
    Q_OBJECT
public:
    explicit GridColumnValues(QObject* parent = nullptr) : QObject(parent) {}

    std::vector<int> values(const PgQuery& query, int field, const std::vector<std::uint8_t>& pass, const GridSortKey& equality,
                            const GridSortKey& order);

private:
    struct FieldOrder {
        const GridTextKeys* texts = nullptr;  // the copy it was sorted by
        std::vector<int> rows;                // every row, by the filter's value
    };
    const std::vector<int>& fieldOrder(const PgQuery& query, int field, const GridSortKey& equality);
    void forget();

    QPointer<const PgQuery> query_;
    std::map<int, FieldOrder> orders_;
};
