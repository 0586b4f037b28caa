#pragma once
#include "db/Statement.h"

#include <vector>

class PgConnection;

// Reads a query's rows through a cursor in batches (binary format), in a transaction of
// its own, on a pipeline. The transaction, the cursor and the first two fetches go out in
// one flush; each full batch asks for the one after the batch already on its way, so the
// server prepares it while the program stores rows; the commit goes out with the last
// batch's arrival and its reply is read on the link's next use. A query whose rows fit in
// one batch thus costs one round trip.
class CursorBatches {
public:
    // Declares the cursor for `query` with its parameters; throws EDatabaseError with the
    // server's message.
    CursorBatches(PgConnection& connection, const QString& query, const std::vector<StatementParam>& params,
                  int batchSize);
    ~CursorBatches();  // a cursor not read to its end is rolled back
    CursorBatches(const CursorBatches&) = delete;
    CursorBatches& operator=(const CursorBatches&) = delete;

    // The next batch; throws EDatabaseError with the server's message.
    Result next();
    // Whether the last batch handed out was the cursor's last.
    bool atEnd() const { return atEnd_; }

private:
    void send(const QByteArray& sql, const std::vector<StatementParam>& params = {}, int resultFormat = 0);
    void flush();
    Result take(int expectedStatus);
    void failed();
    void end(const char* statement, int syncsBefore);

    PgConnection& connection_;
    PGconn* link_;
    int batchSize_;
    bool atEnd_ = false;
    bool ended_ = false;
};
