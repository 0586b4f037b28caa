#pragma once
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// A TCP relay on 127.0.0.1 in a thread of its own, between the program and a server: it
// holds what it passes on each way for a given time (a far server), counts the round
// trips (bursts of the client's writes with a reply of the server between them) and can
// cut every link it carries.
class LinkRelay {
public:
    LinkRelay(const QString& host, int port, int delayEachWayMs = 0);
    ~LinkRelay();
    LinkRelay(const LinkRelay&) = delete;
    LinkRelay& operator=(const LinkRelay&) = delete;

    int port() const { return port_; }
    int roundTrips() const { return roundTrips_; }
    void resetRoundTrips() { roundTrips_ = 0; }
    // Resets every link once the server has sent that many more bytes through the relay.
    void cutAfter(long long serverBytes) { cutAfter_ = serverBytes; }

private:
    void run();

    QString host_;
    int targetPort_;
    int delayMs_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> roundTrips_{0};
    std::atomic<long long> cutAfter_{-1};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
