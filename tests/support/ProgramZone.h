#pragma once
#include <QByteArray>

#include <optional>

// The program runs in a time zone (TZ) while this lives; the zone it had comes back after.
class ProgramZone {
public:
    explicit ProgramZone(const QByteArray& zone);
    ~ProgramZone();
    ProgramZone(const ProgramZone&) = delete;
    ProgramZone& operator=(const ProgramZone&) = delete;

private:
    std::optional<QByteArray> before_;
};
