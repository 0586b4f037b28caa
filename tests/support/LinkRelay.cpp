/*
 * A loopback TCP relay. The constructor binds a listener on a port the system picks and starts a
 * thread running run(). Each accepted client gets its own connection to the target, and the two
 * are paired as a Link of two Ways. Bytes read from either side are held as timestamped chunks
 * until their delay passes, then written to the other side. The test thread and the loop share
 * only the atomics roundTrips_, cutAfter_ and stop_.
 */
#include "support/LinkRelay.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <list>
#include <stdexcept>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// The bytes of one recv and the time from which they may be forwarded.
struct Chunk {
    Clock::time_point due;
    QByteArray bytes;
};

// One direction of a link: what was read from `from`, waiting to be written to `to`.
struct Way {
    int from = -1;
    int to = -1;
    std::deque<Chunk> held;
    // Set once the source socket reports end of stream or an error; chunks already held are still
    // delivered.
    bool ended = false;
};

struct Link {
    Way up;    // client to server
    Way down;  // server to client
    // Starts true, so the client's first write counts as a round trip. After that, only a client
    // write that follows a server reply counts: client, client, server, client gives 2.
    bool serverSpoke = true;
};

void noDelay(int socket)
{
    const int on = 1;
    // Turns off Nagle's algorithm, so small messages are not held back by the kernel on top of the
    // relay's own delay.
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool writeAll(int socket, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        // MSG_NOSIGNAL makes a peer that has closed produce an error instead of SIGPIPE. The loop
        // continues because send may write only part of the buffer.
        const ssize_t n = send(socket, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int connectTo(const QString& host, int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    // The host is parsed as a literal IPv4 address; it is not resolved as a name.
    inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        return -1;
    }
    noDelay(socket);
    return socket;
}
}  // namespace

LinkRelay::LinkRelay(const QString& host, int port, int delayEachWayMs)
    : host_(host), targetPort_(port), delayMs_(delayEachWayMs)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 is left in the address, so bind takes a free port, which getsockname then reads back
    // into port_.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 16) != 0
        || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(address.sin_port);
    // The thread starts last, once the listener and port_ are ready for it.
    thread_ = std::thread([this] { run(); });
}

LinkRelay::~LinkRelay()
{
    // The loop checks stop_ at the head of each turn, and each poll waits at most 20 ms.
    stop_ = true;
    thread_.join();
    close(listener_);
}

void LinkRelay::run()
{
    std::list<Link> links;
    long long serverBytes = 0;
    while (!stop_) {
        // Wake for the next held chunk that falls due, or to look at the stop flag.
        auto wait = std::chrono::milliseconds(20);
        const auto now = Clock::now();
        for (Link& link : links) {
            for (Way* way : {&link.up, &link.down}) {
                // Rounding up keeps a chunk due in 0.3 ms from giving a zero timeout; poll waits 1
                // ms rather than spinning.
                if (!way->held.empty())
                    wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(
                                              std::max(way->held.front().due - now, Clock::duration::zero())));
            }
        }
        std::vector<pollfd> ready{{listener_, POLLIN, 0}};
        for (Link& link : links) {
            // An ended way is polled as fd -1, which poll ignores. It keeps its slot so the
            // indexes below line up: slot 0 is the listener, then up and down for each link in
            // list order.
            ready.push_back({link.up.ended ? -1 : link.up.from, POLLIN, 0});
            ready.push_back({link.down.ended ? -1 : link.down.from, POLLIN, 0});
        }
        // The return value is not used; each slot's revents is read below instead.
        poll(ready.data(), ready.size(), int(wait.count()));

        std::size_t index = 1;
        char buffer[65536];
        for (Link& link : links) {
            for (Way* way : {&link.up, &link.down}) {
                const short events = ready[index++].revents;
                // POLLHUP and POLLERR also lead to a recv, which then returns 0 or -1 and ends the
                // way.
                if (way->ended || !(events & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = recv(way->from, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    way->ended = true;
                    continue;
                }
                if (way == &link.up) {
                    if (link.serverSpoke)
                        ++roundTrips_;
                    link.serverSpoke = false;
                } else {
                    link.serverSpoke = true;
                    serverBytes += n;
                }
                // Each read is held delayMs_ from when it was read, so a request and its reply
                // together take at least twice delayMs_.
                way->held.push_back({Clock::now() + std::chrono::milliseconds(delayMs_), QByteArray(buffer, n)});
            }
        }
        // A link accepted now is polled from the next turn on.
        if (ready[0].revents & POLLIN) {
            const int client = accept(listener_, nullptr, nullptr);
            // No connection is tried when accept fails. When the target cannot be reached, the
            // client is closed at once and sees its link drop.
            const int server = client < 0 ? -1 : connectTo(host_, targetPort_);
            if (server < 0) {
                if (client >= 0)
                    close(client);
            } else {
                noDelay(client);
                Link& link = links.emplace_back();
                link.up = Way{client, server, {}, false};
                link.down = Way{server, client, {}, false};
            }
        }
        // Counts server bytes from when the cut was armed: after cutAfter(100), reads of 60 and
        // then 50 reach 110, every link is reset and cutAfter_ returns to -1.
        if (cutAfter_ >= 0 && serverBytes >= cutAfter_) {
            // A reset, as when the server's process dies: no orderly end on either side.
            const linger reset{1, 0};
            for (Link& link : links) {
                for (int socket : {link.up.from, link.down.from}) {
                    setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    // Closing with a zero linger also discards any chunks still held for these
                    // links.
                    close(socket);
                }
            }
            links.clear();
            cutAfter_ = -1;
        }
        // While no cut is armed the count is zeroed each turn, so only bytes read after cutAfter()
        // count toward it.
        serverBytes = cutAfter_ >= 0 ? serverBytes : 0;
        // Pass on what fell due; a link whose side ended closes once the other side has all.
        for (auto link = links.begin(); link != links.end();) {
            bool broken = false;
            for (Way* way : {&link->up, &link->down}) {
                while (!way->held.empty() && way->held.front().due <= Clock::now()) {
                    // A failed write marks the link broken, but the way's remaining due chunks are
                    // still taken off the queue.
                    broken = broken || !writeAll(way->to, way->held.front().bytes);
                    way->held.pop_front();
                }
                broken = broken || (way->ended && way->held.empty());
            }
            if (broken) {
                // The two from sockets are the link's client and server sockets, so closing both
                // ends the link.
                close(link->up.from);
                close(link->down.from);
                link = links.erase(link);
            } else {
                ++link;
            }
        }
    }
    // On stop, the links left are closed without forwarding the chunks they still hold.
    for (Link& link : links) {
        close(link.up.from);
        close(link.down.from);
    }
}
