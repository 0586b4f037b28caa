/*
 * Tests the start-up sequence of runApplication and the lifetime rules of createForm and
 * destroyObjects. It uses small form, module and dialog types that append to the shared events
 * list when they are built, created, shown or destroyed. Each test starts with empty events and a
 * fresh MessageCapture that records error boxes instead of showing them, and cleanup destroys
 * whatever objects remain. runApplication takes a list of start-up steps; in the tests, a step
 * that throws ends the run with exit code 1 and one captured message whose code address
 * matchesWithAddress checks.
 */
#include "app/Application.h"
#include "app/Dialog.h"
#include "app/Exception.h"
#include "storage/SafeFileWriter.h"
#include "support/FileSizeLimit.h"
#include "support/MessageCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <optional>
#include <stdexcept>

// Registers std::exception_ptr so the data-driven test can carry exceptions in a column and
// rethrow them later.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

QStringList events;  // what the objects did, in order

struct TMenu;
struct TModule;
struct TScreen;
struct TSignIn;
// Instance pointers that createForm fills; the events logged in the constructors read them to show
// they are set before the constructor body runs.
TMenu* menu = nullptr;
TModule* module = nullptr;
TScreen* screen = nullptr;
TSignIn* signIn = nullptr;

struct TMenu : Form {
    TMenu()
    {
        // menu == this being true proves createForm stored the pointer before this constructor
        // ran.
        events << QStringLiteral("menu built, instance %1").arg(menu == this ? "set" : "unset");
        // OnCreate runs after construction; module is still null here because createForm(module)
        // comes later in every test.
        OnCreate = [] { events << QStringLiteral("menu created, module %1").arg(module ? "exists" : "null"); };
        OnShow = [this] {
            events << "menu shown";
            // Closing the main form from the event loop, right after it is shown, ends a normal
            // run without any user input.
            QTimer::singleShot(0, this, &QWidget::close);
        };
    }
    ~TMenu() override { events << "menu destroyed"; }
};

struct TModule : QObject {
    TModule() { events << QStringLiteral("module built, instance %1").arg(module == this ? "set" : "unset"); }
    ~TModule() override { events << "module destroyed"; }
};

struct TScreen : Form {
    TScreen()
    {
        OnShow = [] { events << "screen shown"; };
        OnClose = [] { events << "screen closed"; };
    }
    ~TScreen() override { events << "screen destroyed"; }
};

struct TSignIn : Dialog {
    ~TSignIn() override { events << "sign-in destroyed"; }
};

struct TBroken : Form {
    // Throwing from the constructor models a form that fails to load, so createForm must leave
    // broken null and runApplication must report the error.
    TBroken() { throw Exception("Error reading TBroken.Caption: Invalid property value"); }
};
TBroken* broken = nullptr;

char programName[] = "test_app_startup";
// A writable, null-terminated argument list of one entry, in the shape main receives.
char* argv[] = {programName, nullptr};
int argc = 1;

// Whether `shown` is `expected` with "<address>" standing for the code address: 8 or 16
// upper-case hexadecimal digits, an offset that lies inside this program's file, so
// relative to where the module was loaded.
bool matchesWithAddress(const QString& shown, const QString& expected)
{
    // Example: "at <address>.\nX" splits into "at " and ".\nX"; both are escaped with the hex
    // group between them, and \A and \z make the whole text match. Without the marker, value(1) is
    // empty and the hex digits must end the text.
    const QStringList pieces = expected.split(QStringLiteral("<address>"));
    const QRegularExpression pattern(QStringLiteral("\\A") + QRegularExpression::escape(pieces.value(0))
                                     + QStringLiteral("([0-9A-F]{16}|[0-9A-F]{8})")
                                     + QRegularExpression::escape(pieces.value(1)) + QStringLiteral("\\z"));
    const QRegularExpressionMatch match = pattern.match(shown);
    if (!match.hasMatch()) {
        qWarning() << "shown:" << shown << "expected:" << expected;
        return false;
    }
    bool ok = false;
    // The offset must be above zero and below the executable's file size, so a value past the end
    // of the file fails.
    const qulonglong offset = match.captured(1).toULongLong(&ok, 16);
    return ok && offset > 0 && offset < qulonglong(QFileInfo(QCoreApplication::applicationFilePath()).size());
}

}  // namespace

class TestAppStartup : public QObject {
    Q_OBJECT
    std::optional<MessageCapture> shown_;

private slots:
    void init()
    {
        // Each test starts with an empty log and a new capture, so messages from one test never
        // count in another.
        events.clear();
        shown_.emplace();
    }
    void cleanup()
    {
        // Objects left by a failed test are destroyed here, so the next test starts with every
        // instance pointer null.
        Application::instance().destroyObjects();
        shown_.reset();
    }

    // Each instance is set before its constructor runs; the first form is the main form
    // and owns the later windows; creation handlers run once the object is built.
    void createsInOrderIntoTheInstances()
    {
        // Only menu and module log on construction: TScreen and TSignIn log nothing until shown,
        // closed or destroyed, so the expected list names just those two.
        createForm(menu);
        createForm(module);
        createForm(screen);
        createForm(signIn);
        QCOMPARE(events, (QStringList{"menu built, instance set", "menu created, module null",
                                      "module built, instance set"}));
        // Created first, menu becomes the main form; screen and signIn get it as parent yet stay
        // top-level windows.
        QCOMPARE(Application::instance().mainForm(), menu);
        QVERIFY(menu->isMainForm());
        QVERIFY(!screen->isMainForm());
        QCOMPARE(screen->parentWidget(), menu);
        QVERIFY(screen->isWindow());
        QCOMPARE(signIn->parentWidget(), menu);
        QVERIFY(signIn->isWindow());
        // createForm shows nothing; showing is left to the caller.
        QVERIFY(!menu->isVisible() && !screen->isVisible());
    }

    void failedConstructionLeavesTheInstanceNull()
    {
        QVERIFY_THROWS_EXCEPTION(Exception, createForm(broken));
        // The pointer is set before the constructor body runs, so a throw must reset it to null.
        QCOMPARE(broken, nullptr);
    }

    void destroysLastCreatedFirst()
    {
        createForm(menu);
        createForm(module);
        createForm(screen);
        createForm(signIn);
        // Only destruction is compared, so the creation events are cleared first.
        events.clear();
        Application::instance().destroyObjects();
        QCOMPARE(events, (QStringList{"sign-in destroyed", "screen destroyed", "module destroyed", "menu destroyed"}));
        // destroyObjects also nulls every instance pointer.
        QVERIFY(!menu && !module && !screen && !signIn);
    }

    // The main form is shown, its closing ends the run, the objects go, exit code 0; the
    // other screen, still open, is not closed first.
    void normalRunEndsWithZero()
    {
        const int exitCode = runApplication(argc, argv,
                                            {[] { createForm(menu); }, [] { createForm(module); },
                                             [] {
                                                 createForm(screen);
                                                 // screen is shown but never closed; the checks below
                                                 // prove its OnClose does not run when the main form
                                                 // ends the run.
                                                 screen->show();
                                             }});
        QCOMPARE(exitCode, 0);
        QVERIFY(events.contains("menu shown"));
        QVERIFY(!events.contains("screen closed"));
        // From the screen's destruction on, the order is the reverse of creation.
        QCOMPARE(events.mid(events.indexOf("screen destroyed")),
                 (QStringList{"screen destroyed", "module destroyed", "menu destroyed"}));
        // A normal run captures no error box.
        QVERIFY(shown_->messages.isEmpty());
    }

    void errorInTheStartUpEndsWithOne()
    {
        const int exitCode = runApplication(argc, argv,
                                            {[] { createForm(menu); }, [] { createForm(module); },
                                             [] { createForm(broken); }, [] { createForm(screen); }});
        QCOMPARE(exitCode, 1);
        QCOMPARE(shown_->messages.size(), 1);
        QCOMPARE(shown_->captions[0], QStringLiteral("Application Error"));
        // The message names the exception type, the module and an address, then the exception text
        // with a full stop added.
        QVERIFY(matchesWithAddress(shown_->messages[0], QStringLiteral("Exception Exception in module test_app_startup at "
                                                                       "<address>.\nError reading TBroken.Caption: "
                                                                       "Invalid property value.\n")));
        QVERIFY(!events.contains("menu shown"));
        QCOMPARE(events.mid(events.indexOf("module destroyed")), (QStringList{"module destroyed", "menu destroyed"}));
        QVERIFY(!menu && !module && !screen);
    }

    void startupErrorText_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("database error")
            << std::make_exception_ptr(EDatabaseError("Connection refused."))
            << "Exception EDatabaseError in module test_app_startup at <address>.\nConnection refused.\n";
        // A standard exception's type name is shown with its namespace.
        QTest::newRow("standard library") << std::make_exception_ptr(std::runtime_error("bad_alloc"))
                                          << "Exception std::runtime_error in module test_app_startup at <address>.\nbad_alloc.\n";
        // An empty message still gets its full stop, leaving a line of a single dot.
        QTest::newRow("empty message") << std::make_exception_ptr(Exception(""))
                                       << "Exception Exception in module test_app_startup at <address>.\n.\n";
    }
    void startupErrorText()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        // A single step that rethrows the row's exception exercises the text for each exception
        // type.
        QCOMPARE(runApplication(argc, argv, {[error] { std::rethrow_exception(error); }}), 1);
        QCOMPARE(shown_->messages.size(), 1);
        QVERIFY(matchesWithAddress(shown_->messages[0], text));
    }

    // Under a file size limit (ulimit -f) a write beyond it fails with an error instead of
    // ending the program, and leaves no temporary file behind.
    void aWriteBeyondTheFileSizeLimitIsAnError()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath("big.json");
        // SIGXFSZ is put back to its default action, which ends the process; the test passes only
        // if the oversize write comes back as an error with exit code 1.
        std::signal(SIGXFSZ, SIG_DFL);
        const int exitCode = runApplication(argc, argv, {[&] {
                                                // If the system refuses the 4096-byte limit, the
                                                // step throws a different message, so the match
                                                // below fails instead of the test passing without a
                                                // limit.
                                                const FileSizeLimit limit(4096);
                                                if (!limit.isSet())
                                                    throw Exception("the system refuses a file size limit");
                                                writeFileSafely(target, [](QIODevice& device) {
                                                    // 65536 bytes is sixteen times the limit, so the
                                                    // write must cross it.
                                                    device.write(QByteArray(65536, 'x'));
                                                });
                                            }});
        QCOMPARE(exitCode, 1);
        QVERIFY(matchesWithAddress(shown_->messages.value(0), "Exception Exception in module test_app_startup at <address>.\n"
                                                              "Cannot write file \"" + target + "\". File too large.\n"));
        // An empty listing, hidden files included, shows that no file was left in the folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void noMainFormIsAStartUpError()
    {
        // Only a module is created, so no main form exists and the run ends as a start-up error
        // with one message.
        QCOMPARE(runApplication(argc, argv, {[] { createForm(module); }}), 1);
        QCOMPARE(shown_->messages.size(), 1);
    }
};

QTEST_MAIN(TestAppStartup)
#include "test_app_startup.moc"
