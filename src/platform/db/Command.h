#pragma once
#include "db/Param.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class PgConnection;

// The declaration of a statement or stored-function call: connection, SQL lines with named
// parameters and, for a call, the function it wraps. Nothing in the program runs one yet,
// so it carries only its settings.
class PgCommand : public QObject {
    Q_OBJECT
public:
    explicit PgCommand(const QString& name, QObject* parent = nullptr);

    void setConnection(PgConnection* connection) { connection_ = connection; }
    void setSQL(const QStringList& lines) { sql_ = lines; }
    const QStringList& sql() const { return sql_; }
    void setStoredProcName(const QString& name) { storedProcName_ = name; }
    // The function with its overload number ("name:0"), as the call is prepared on the server.
    void setCommandStoredProcName(const QString& name) { commandStoredProcName_ = name; }
    Param& addParam(const QString& name, DataType type, ParamDirection direction = ParamDirection::Input);

private:
    PgConnection* connection_ = nullptr;
    QStringList sql_;
    QString storedProcName_;
    QString commandStoredProcName_;
    std::vector<std::unique_ptr<Param>> params_;
};
