#pragma once
#include "db/Statement.h"

class PgConnection;

// Reads an open cursor's rows in batches (binary format). The next batch is requested
// before the current one is handed out, so the server prepares it while the program
// stores the rows: the two work at the same time instead of taking turns.
class CursorBatches {
public:
    CursorBatches(PgConnection& connection, const QString& cursor, int batchSize);
    ~CursorBatches();
    CursorBatches(const CursorBatches&) = delete;
    CursorBatches& operator=(const CursorBatches&) = delete;

    // The next batch; fewer rows than the batch size means it is the last.
    // Throws EDatabaseError with the server's message.
    Result next();

private:
    void request();
    Result takeResult();
    void leavePipeline();

    PgConnection& connection_;
    QByteArray fetch_;
    int inFlight_ = 0;
    bool inPipeline_ = false;
};
