#include "db/CursorBatches.h"

#include "app/Exception.h"
#include "db/Connection.h"

#include <libpq-fe.h>

namespace {
const char kCursor[] = "balvisto_rows";
}  // namespace

CursorBatches::CursorBatches(PgConnection& connection, const QString& name, const QString& query,
                             const std::vector<StatementParam>& params, int batchSize)
    : connection_(connection), name_(name), link_(connection.pipelineHandle()), batchSize_(batchSize)
{
    try {
        if (PQenterPipelineMode(link_) != 1)
            failed();
        send("begin");
        send(QByteArrayLiteral("declare ") + kCursor + QByteArrayLiteral(" no scroll cursor for ") + query.toUtf8(),
             params);
        requestBatches(1);
        // What the link's previous query left unread arrives before this one's replies.
        connection_.readUnread();
        take(PGRES_COMMAND_OK);
        take(PGRES_COMMAND_OK);
    } catch (...) {
        end("rollback", 1);
        throw;
    }
}

CursorBatches::~CursorBatches()
{
    if (!ended_)
        end("rollback", 1);
}

void CursorBatches::send(const QByteArray& sql, const std::vector<StatementParam>& params, int resultFormat)
{
    const LibpqParams values(params);
    if (PQsendQueryParams(link_, sql.constData(), int(params.size()), values.types.data(), values.values.data(),
                          nullptr, nullptr, resultFormat)
        != 1)
        failed();
}

void CursorBatches::flush()
{
    if (PQsendFlushRequest(link_) != 1 || PQflush(link_) != 0)
        failed();
}

// Throws libpq's message for the link; a broken link is dropped, so that the next use
// connects again.
void CursorBatches::failed()
{
    const QString message = linkMessage(link_);
    connection_.dropIfBroken();
    throw EDatabaseError(message);
}

// One request's result; the null result that ends it is read too.
Result CursorBatches::take(int expectedStatus)
{
    Result result(PQgetResult(link_));
    if (result)
        Result(PQgetResult(link_));
    if (!result)
        failed();
    if (PQresultStatus(result.get()) != expectedStatus)
        throw EDatabaseError(errorMessage(result.get()));
    return result;
}

// Asks for batches until `inFlight` are on their way.
void CursorBatches::requestBatches(int inFlight)
{
    const QByteArray fetch =
        QByteArrayLiteral("fetch forward ") + QByteArray::number(batchSize_) + QByteArrayLiteral(" from ") + kCursor;
    for (; inFlight_ < inFlight; ++inFlight_)
        send(fetch, {}, 1);
    flush();
}

Result CursorBatches::next()
{
    Result batch = take(PGRES_TUPLES_OK);
    --inFlight_;
    if (PQntuples(batch.get()) == batchSize_) {
        requestBatches(2);
    } else {
        atEnd_ = true;
        end("commit", 0);
    }
    return batch;
}

// Sends the transaction's end behind what is still on its way and leaves the replies
// unread. After an error the server skips requests up to the next sync point, hence the
// sync before a rollback.
void CursorBatches::end(const char* statement, int syncsBefore)
{
    ended_ = true;
    if (!connection_.connected()) {
        connection_.dropIfBroken();
        return;
    }
    bool sent = true;
    for (int s = 0; s < syncsBefore; ++s)
        sent = sent && PQpipelineSync(link_) == 1;
    sent = sent && PQsendQueryParams(link_, statement, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
           && PQpipelineSync(link_) == 1;
    // A link whose pipeline cannot be ended is of no further use.
    if (!sent)
        return connection_.disconnect();
    connection_.leaveUnread(syncsBefore + 1, name_);
}
