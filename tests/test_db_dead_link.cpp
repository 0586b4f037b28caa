/*
 * Checks that a libpq link to the server is watched by keepalive probes and a user timeout bounded
 * near 30 s, and that a query whose link goes silent mid-refresh fails with an error naming it
 * while keeping the rows it already read. The second test forks a child that connects to the
 * sandbox server, moves into its own user and network namespaces, and relays the program's traffic
 * through a loopback listener it can take down. The parent collects the child's report from a
 * pipe, kills it after 60 s without an end, and turns exit code 77 into a skip.
 */
#include "app/Exception.h"
#include "db/Connection.h"
#include "db/PgQuery.h"
#include "support/Connections.h"
#include "support/Sandbox.h"

#include <QElapsedTimer>
#include <QTest>

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>

// A link to the server that stops answering (the server's host or the network gone)
// ends in an error that names the query, with the rows read before kept, instead of an
// endless wait under the busy cursor.
class DeadLinkTest : public QObject {
    Q_OBJECT

    static constexpr int kNoNamespace = 77;

    // Returns -1 when getsockopt fails, which the callers' positive-value checks then reject.
    static int socketOption(int fd, int level, int name)
    {
        int value = -1;
        socklen_t size = sizeof value;
        return getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
    }

    // Reads the interface flags and writes them back with IFF_UP set or cleared; false if either
    // ioctl fails. Taking "lo" down silences traffic without closing any socket, so libpq gets no
    // reset or end of stream and must notice the silence itself.
    static bool setLoopbackUp(bool up)
    {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
        request.ifr_flags = short(up ? request.ifr_flags | IFF_UP : request.ifr_flags & ~IFF_UP);
        ok = ok && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
        close(fd);
        return ok;
    }

    // Loops because write may take only part of the bytes; gives up silently on an error or a
    // zero-length write.
    static void writeAll(int fd, const QByteArray& bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    }

    // Runs in a child process of its own network namespace, where the program reaches
    // the server through a relay on that namespace's loopback. Once `cut` is set, the
    // relay passes one more request on (the query's first flush) and takes the loopback
    // down: from then on nothing between the program and the relay arrives,
    // as when a cable is pulled mid-query. The link's watch is scaled down from 30 s to
    // 2 s so that the suite does not wait; theLinkIsWatched checks the real one.
    static int queryOverALinkThatDies(int report)
    {
        // Writes the text to the parent's pipe and yields the exit code: 1 by default,
        // kNoNamespace to ask the parent to skip.
        auto fail = [report](const QString& text, int code = 1) {
            writeAll(report, text.toUtf8());
            return code;
        };
        // Connected before unshare: a socket keeps the network namespace it was made in, so this
        // one still reaches the sandbox server after the child moves into a namespace with only
        // its own loopback.
        const int upstream = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(quint16(sandbox::port()));
        inet_pton(AF_INET, sandbox::host().toLatin1().constData(), &server.sin_addr);
        if (::connect(upstream, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
            return fail(QStringLiteral("cannot reach the sandbox server: ") + strerror(errno));
        // The new user namespace lets an unprivileged process make a network namespace; that
        // namespace's loopback starts down, hence bringing it up.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0 || !setLoopbackUp(true))
            return fail(QStringLiteral("no network namespace of its own: ") + strerror(errno), kNoNamespace);

        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in relay{};
        relay.sin_family = AF_INET;
        relay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t relaySize = sizeof relay;
        // Binding with port 0 takes a free port; getsockname writes it back into relay for the
        // connection to use.
        if (bind(listener, reinterpret_cast<sockaddr*>(&relay), sizeof relay) != 0 || listen(listener, 1) != 0
            || getsockname(listener, reinterpret_cast<sockaddr*>(&relay), &relaySize) != 0)
            return fail(QStringLiteral("no relay: ") + strerror(errno));

        // Shared by reference with the relay thread; only the thread decrements the counter.
        std::atomic<bool> cut = false;
        int requestsBeforeTheCut = 1;
        std::thread relayThread([&] {
            const int client = accept(listener, nullptr, nullptr);
            pollfd ends[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
            char buffer[65536];
            while (poll(ends, 2, -1) > 0) {
                for (int from = 0; from < 2; ++from) {
                    if (!(ends[from].revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    // Decided before the read: once cut is set, the next chunk from the program is
                    // still forwarded, then the loopback goes down. Starting at 1, the first such
                    // chunk brings the counter to 0.
                    const bool cutNow = from == 0 && cut && --requestsBeforeTheCut == 0;
                    const ssize_t n = read(ends[from].fd, buffer, sizeof buffer);
                    // Either end closed or failed: the relay stops.
                    if (n <= 0)
                        return;
                    writeAll(ends[1 - from].fd, QByteArray::fromRawData(buffer, n));
                    if (cutNow) {
                        setLoopbackUp(false);
                        return;
                    }
                }
            }
        });
        // Detached so the child can return without joining a thread that may still be blocked in
        // poll; a joinable std::thread destroyed at scope end would call std::terminate.
        relayThread.detach();

        PgConnection connection("conLink");
        // The program reaches the server only through the relay, still with SSL required.
        connection.setServer(QStringLiteral("127.0.0.1"));
        connection.setPort(ntohs(relay.sin_port));
        connection.setDatabase(sandbox::directoryDatabase());
        connection.setUsername(sandbox::user());
        connection.setPassword(sandbox::password());
        connection.setSslMode(SslMode::smRequire);
        PgQuery query("dsLink");
        query.setConnection(&connection);
        query.setSQL({"select g from generate_series(1, 3) g"});
        query.addField({"g", DataType::Integer});
        try {
            query.open();
        } catch (const EDatabaseError& e) {
            return fail(QStringLiteral("no rows through the relay: ") + e.message());
        }
        // Shrinks the watch on libpq's socket: first probe after 1 s idle, probes 1 s apart, and
        // unacknowledged data abandoned after 2000 ms.
        const int fd = PQsocket(connection.handle());
        for (const auto& [name, value] : {std::pair{TCP_KEEPIDLE, 1}, {TCP_KEEPINTVL, 1}, {TCP_USER_TIMEOUT, 2000}}) {
            if (setsockopt(fd, IPPROTO_TCP, name, &value, sizeof value) != 0)
                return fail(QStringLiteral("cannot scale the link's watch down: ") + strerror(errno));
        }

        // Set only after open, so the first fetch of the three rows passes untouched.
        cut = true;
        QElapsedTimer waited;
        waited.start();
        QString message;
        try {
            query.refresh();
        } catch (const EDatabaseError& e) {
            message = e.message();
        }
        const QString seen = QStringLiteral("after %1 s: \"%2\"").arg(waited.elapsed() / 1000.0).arg(message);
        // The 10 s ceiling leaves room above the scaled 2 s timeout; the message must begin with
        // the query's name.
        if (!message.startsWith(QLatin1String("dsLink: ")) || waited.elapsed() > 10000)
            return fail(QStringLiteral("expected an error naming dsLink within about 2 s, got one ") + seen);
        // The three rows from open must survive the failed refresh, the third holding g = 3.
        if (query.recordCount() != 3 || query.value(2, 0).toInt() != 3)
            return fail(QStringLiteral("the rows read before are gone ") + seen);
        return 0;
    }

private slots:
    // libpq watches the real link: keepalive probes start and give up, and unanswered
    // data is given up, all within about 30 s.
    void theLinkIsWatched()
    {
        // idle + interval * count is the silence before the link is given up: for example, 10 s
        // idle and 5 probes 4 s apart gives 30 and passes.
        auto connection = sandboxConnection(sandbox::directoryDatabase());
        const int fd = PQsocket(connection->handle());
        QCOMPARE(socketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        const int idle = socketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE);
        const int interval = socketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL);
        const int count = socketOption(fd, IPPROTO_TCP, TCP_KEEPCNT);
        QVERIFY2(idle > 0 && interval > 0 && count > 0 && idle + interval * count <= 30,
                 qPrintable(QStringLiteral("idle %1 s, %2 probes %3 s apart").arg(idle).arg(count).arg(interval)));
        const int userTimeout = socketOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT);
        QVERIFY2(userTimeout > 0 && userTimeout <= 30000, qPrintable(QString::number(userTimeout)));
    }

    void aLinkThatStopsAnsweringIsAnErrorWithTheOldRowsKept()
    {
        int report[2];
        QVERIFY(pipe(report) == 0);
        const pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            // _exit ends the child without running exit handlers inherited from the parent test
            // process.
            _exit(queryOverALinkThatDies(report[1]));
        }
        close(report[1]);
        QByteArray text;
        QElapsedTimer waited;
        waited.start();
        pollfd end{report[0], POLLIN, 0};
        char buffer[4096];
        bool ended = false;  // the child closes its end when it exits
        // Polls in 1 s steps for up to 60 s; a read of 0 means the child's end of the pipe is
        // closed.
        while (!ended && waited.elapsed() < 60000 && poll(&end, 1, 1000) >= 0) {
            if (!(end.revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t n = read(report[0], buffer, sizeof buffer);
            ended = n <= 0;
            text.append(buffer, std::max<ssize_t>(n, 0));
        }
        close(report[0]);
        // Killed only when no end came; waitpid then reaps the child in either case.
        if (!ended)
            kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY2(ended, "no end to the wait on the dead link after 60 s");
        // The child could not get a namespace of its own; its report says why.
        if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace)
            QSKIP(qPrintable("this machine gives the test " + text));
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, text.constData());
    }
};

QTEST_GUILESS_MAIN(DeadLinkTest)
#include "test_db_dead_link.moc"
