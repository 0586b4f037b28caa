#pragma once
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

typedef struct pg_result PGresult;
typedef struct pg_conn PGconn;
class PgConnection;
class EDatabaseError;

struct ResultDeleter {
    void operator()(PGresult* result) const;
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// One parameter of a statement: its text (a null QByteArray is SQL NULL) and type oid
// (0 lets the server infer it from where the parameter stands).
struct StatementParam {
    QByteArray text;
    unsigned int typeOid = 0;
};

// The parameters as libpq takes them; they point into the StatementParams, which must outlive them.
struct LibpqParams {
    explicit LibpqParams(const std::vector<StatementParam>& params);
    std::vector<const char*> values;
    std::vector<unsigned int> types;
};

// Runs one statement with server-side parameters and reads every reply up to the end of
// its transaction; throws EDatabaseError with the server's message (a broken link is
// dropped first, so the next use connects again).
Result execute(PgConnection& connection, const QString& sql, const std::vector<StatementParam>& params = {},
               bool binaryResult = false);

// Reads and drops what is left of a statement's replies, ending a COPY that it started,
// so that the link is ready for the next statement.
void discardReplies(PGconn* link);

// The server's message for a failed result, or libpq's for a failed link, without
// libpq's trailing newline.
QString errorMessage(PGresult* result);
QString linkMessage(PGconn* link);
// Whether a statement went out to the server: a link lost after that may have left the
// statement carried out, before it not.
enum class Sent { No, Yes };

// The error of a failed statement, or of a result of a kind that is not read here (a COPY,
// an empty statement): the server's message and SQL state, or libpq's message when the
// link failed before the server answered (`result` null or without a message).
EDatabaseError statementError(PGconn* link, PGresult* result, Sent sent);
