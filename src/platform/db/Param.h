#pragma once
#include "db/DataType.h"
#include "db/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// A named query parameter. Its value always travels to the server as a parameter of the
// statement, never inside the SQL text.
enum class ParamDirection { Input, Output };

class Param {
public:
    Param(QString name, DataType type, ParamDirection direction = ParamDirection::Input)
        : name_(std::move(name)), type_(type), direction_(direction) {}

    const QString& name() const { return name_; }
    DataType dataType() const { return type_; }
    ParamDirection direction() const { return direction_; }

    // A parameter declared without a type takes the type of its first value.
    void setAsString(const QString& value);
    void setAsDateTime(TDateTime value);
    void setAsFloat(double value);
    void clear();  // null

    bool isNull() const { return value_.isNull(); }
    QVariant value() const { return value_; }

    // The server-side form: the type oid to declare (0 lets the server infer it) and the
    // value's text, or a null QByteArray for SQL NULL.
    unsigned int typeOid() const;
    QByteArray serverText() const;

private:
    void fixType(DataType assigned);

    QString name_;
    DataType type_;
    ParamDirection direction_;
    QVariant value_;
};
