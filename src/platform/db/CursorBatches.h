#pragma once
#include "db/Statement.h"

#include <vector>

class PgConnection;

// Reads a query's rows through a cursor in batches (binary format), in a transaction of
// its own, on a pipeline. The transaction, the cursor and the first fetch go out in one
// flush; from the first full batch on, two batches are kept on their way, so the server
// prepares the next while the program stores rows; the commit goes out as the last batch
// arrives and its reply is read on the link's next use. A query whose rows fit in one
// batch thus costs one round trip.
class CursorBatches {
public:
    // Declares the cursor for `query` with its parameters; throws EDatabaseError with the
    // server's message. `name` is the query's, for an error that the link's next use finds.
    CursorBatches(PgConnection& connection, const QString& name, const QString& query,
                  const std::vector<StatementParam>& params, int batchSize);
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
    void requestBatches(int inFlight);
    Result take(int expectedStatus);
    void failed();
    void end(const char* statement, int syncsBefore);

    PgConnection& connection_;
    QString name_;
    PGconn* link_;
    int batchSize_;
    int inFlight_ = 0;
    bool atEnd_ = false;
    bool ended_ = false;
};
