#pragma once
#include "db/Statement.h"

#include <vector>

class PgConnection;

// Runs one statement in libpq's single-row mode: the statement, its parameters and the
// request for binary results go out in one flush, and the rows come back one by one as
// the server produces them, so that a small result costs one round trip and a large one
// is never held whole. The statement runs in the server's implicit transaction, which
// ends (commits, or rolls back after an error) before the server says it is ready again;
// the stream reads up to that point, so the statement's every outcome, its commit
// included, is known before the stream is done.
class RowStream {
public:
    // Sends the statement; throws EDatabaseError with libpq's message when it cannot go out.
    RowStream(PgConnection& connection, const QString& statement, const std::vector<StatementParam>& params);
    // A stream left before its end (an error of the reader) reads the rest and drops it.
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // The next row, as a result of one row; after the last, the result with no row that
    // describes the columns all the same, and then null. Throws EDatabaseError with the
    // server's message (a refused commit included), libpq's for a lost link, or one for a
    // result of a kind not read here (a COPY, an empty statement), once the server has
    // ended the transaction or the link is gone.
    Result next();

private:
    [[noreturn]] void fail(PGresult* result, Sent sent);
    void finish();

    PgConnection& connection_;
    PGconn* link_;
    bool ended_ = false;
};
