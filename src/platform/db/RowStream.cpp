#include "db/RowStream.h"

#include "app/Exception.h"
#include "db/Connection.h"

#include <libpq-fe.h>

RowStream::RowStream(PgConnection& connection, const QString& statement, const std::vector<StatementParam>& params)
    : connection_(connection), link_(connection.handle())
{
    const LibpqParams values(params);
    const QByteArray text = statement.toUtf8();
    if (PQsendQueryParams(link_, text.constData(), int(params.size()), values.types.data(), values.values.data(),
                          nullptr, nullptr, 1)
        != 1)
        fail(nullptr, Sent::No);
    if (PQsetSingleRowMode(link_) != 1)
        fail(nullptr, Sent::Yes);
}

RowStream::~RowStream()
{
    finish();
}

Result RowStream::next()
{
    if (ended_)
        return nullptr;
    Result result(PQgetResult(link_));
    switch (result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR) {
    case PGRES_SINGLE_TUPLE:
        return result;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK: {
        // The statement is done, but its transaction is not over until the server is
        // ready again: a deferred constraint, say, still refuses the commit after this.
        Result refusal(PQgetResult(link_));
        if (refusal) {
            result = std::move(refusal);
            break;
        }
        ended_ = true;
        return result;
    }
    default:
        break;
    }
    fail(result.get(), Sent::Yes);
}

// Throws the statement's error once the stream is finished.
void RowStream::fail(PGresult* result, Sent sent)
{
    EDatabaseError error = statementError(link_, result, sent);
    finish();
    throw error;
}

// Reads what is left up to the server's end of the transaction; a link found broken on
// the way is dropped, so that the next use connects again.
void RowStream::finish()
{
    ended_ = true;
    discardReplies(link_);
    connection_.dropIfBroken();
}
