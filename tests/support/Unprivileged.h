#pragma once
#include <QStringList>

// Permission bits do not stop root: while it lives, a test that runs as root runs as
// "nobody" (effective user), which owns the given paths. A test run by another user runs
// as that user.
class AsUnprivileged {
public:
    explicit AsUnprivileged(const QStringList& owned);
    ~AsUnprivileged();
    AsUnprivileged(const AsUnprivileged&) = delete;
    AsUnprivileged& operator=(const AsUnprivileged&) = delete;

private:
    bool switched_ = false;
};
