/*
 * Tests the update check at two levels. The model tests give AppModel a fake release fetcher
 * through its seams, call checkForUpdates, run events until the state stops checking, and compare
 * the final UpdateCheckState and the requests the fake recorded. The fetcher tests run
 * NetworkReleaseFetcher against local HTTP servers to check the request it sends, how it reports
 * error statuses, its size limit and its single overall deadline. record builds the compact JSON
 * release record both levels feed in, and check wraps the model setup so that each case is one
 * call.
 */
#include "app/NetworkReleaseFetcher.h"
#include "app/support/EventLoop.h"
#include "app/support/FakeReleaseFetcher.h"
#include "app/support/FakeSession.h"
#include "app/support/LocalHttpServer.h"
#include "app/support/SlowHttpServer.h"
#include "app/support/TestSeams.h"
#include "model/AppModel.h"
#include "model/UpdateCheck.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace orvane {
namespace {

using test::FakeReleaseFetcher;

// Every failed outcome shows this same sentence, whatever went wrong; the table test checks it for
// each kind of failure, and the deadline test checks it for a cut-off answer.
const QString failedText = QStringLiteral("Couldn’t check right now. Orvane was not changed.");

// Only version and build vary between records. The output is compact, so the byte edits below can
// find the exact text "build":7 with no spaces around the colon.
QByteArray record(const QString& version, int build)
{
    const QJsonObject object{
        {QStringLiteral("schemaVersion"), 1},
        {QStringLiteral("version"), version},
        {QStringLiteral("build"), build},
        {QStringLiteral("productSourceCommit"), QString(40, QLatin1Char('b'))},
        {QStringLiteral("downloadURL"), QStringLiteral("https://releases.orvane.test/downloads/Orvane.zip")},
        {QStringLiteral("filename"), QStringLiteral("Orvane.zip")},
        {QStringLiteral("bytes"), 2048},
        {QStringLiteral("sha256"), QString(64, QLatin1Char('c'))},
        {QStringLiteral("bundleIdentifier"), QStringLiteral("app.orvane.companion")},
        {QStringLiteral("teamIdentifier"), QStringLiteral("QK7RTW2XNB")},
        {QStringLiteral("minimumSystemVersion"), QStringLiteral("14.0")},
        {QStringLiteral("architecture"), QStringLiteral("arm64")},
        {QStringLiteral("notarization"),
         QJsonObject{{QStringLiteral("status"), QStringLiteral("Accepted")},
                     {QStringLiteral("submissionId"), QStringLiteral("id")},
                     {QStringLiteral("stapled"), true}}},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// What one check leaves behind: the final state, each request the fake fetcher received, and how
// many times the model signalled a state change.
struct Checked {
    UpdateCheckState state;
    std::vector<QNetworkRequest> requests;
    int stateChanges = 0;
};

// Runs one check on a model (running 1.2.0 build 41 unless `bundle` says otherwise) against `answer`.
Checked check(const ReleaseAnswer& answer, std::optional<BundleInfo> bundle = std::nullopt)
{
    AppSeams seams = test::testSeams();
    auto fetcher = std::make_shared<FakeReleaseFetcher>(answer);
    seams.releaseFetcher = fetcher;
    // The bundle is replaced only when a case gives one; otherwise the running version is the test
    // seams' default.
    if (bundle)
        seams.bundle = *bundle;
    auto session = std::make_shared<test::FakeSession>();
    AppModel model(session, seams);
    QSignalSpy changes(&model, &AppModel::updateCheckStateChanged);

    model.checkForUpdates();
    // The state turns to checking inside checkForUpdates itself, before any event has run.
    EXPECT_TRUE(model.updateCheckState().isChecking());
    EXPECT_TRUE(test::runEventsUntil([&] { return !model.updateCheckState().isChecking(); }));
    // A check must leave the session untouched, keep the initial status line and not mark the
    // model busy.
    EXPECT_TRUE(session->calls().empty());
    EXPECT_EQ(model.status(), AppModelState::initialStatus());
    EXPECT_FALSE(model.busy());
    return Checked{model.updateCheckState(), fetcher->requests(), int(changes.count())};
}

TEST(UpdateCheck, RequestsTheRecordFromTheNetworkWithATimeoutAndSameOriginRedirects)
{
    const Checked checked = check(ReleaseAnswer{200, record(QStringLiteral("1.2.0"), 41)});
    ASSERT_EQ(checked.requests.size(), 1u);
    const QNetworkRequest& request = checked.requests.front();
    EXPECT_EQ(request.url(), QUrl(QStringLiteral("https://releases.orvane.test/releases/latest.json")));
    EXPECT_EQ(request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(), int(QNetworkRequest::AlwaysNetwork));
    EXPECT_EQ(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              int(QNetworkRequest::SameOriginRedirectPolicy));
    EXPECT_EQ(request.transferTimeout(), 15000);
    // Exactly two signals, so the outcome is not announced twice and no intermediate state is
    // signalled.
    EXPECT_EQ(checked.stateChanges, 2); // checking, then the outcome
}

TEST(UpdateCheck, EndsAvailableCurrentOrFailedWithTheOneSentence)
{
    QByteArray duplicateKeys = record(QStringLiteral("1.3.0"), 50);
    // Index 1 is just after the opening brace, so the object now holds "build" twice, first as 1
    // and later as 50; the check must fail instead of picking one of them.
    duplicateKeys.insert(1, "\"build\":1,");
    QByteArray buildAsText = record(QStringLiteral("1.3.0"), 7);
    // Turns the number into a string, so a type check has to reject it while every other field
    // stays valid.
    buildAsText.replace("\"build\":7", "\"build\":\"7\"");
    // The trailing spaces keep the JSON valid, but the total is longer than maximumBodyBytes, so
    // only the size limit can reject it.
    const QByteArray oversized = record(QStringLiteral("1.3.0"), 50) + QByteArray(ReleaseFetcher::maximumBodyBytes, ' ');

    struct Case {
        const char* name;
        ReleaseAnswer answer;
        std::optional<BundleInfo> bundle;
        UpdateCheckState::Case expected;
    };
    const std::vector<Case> cases{
        {"release candidate above the running version", {200, record(QStringLiteral("1.3.0-rc.1"), 1)}, std::nullopt,
         UpdateCheckState::Case::available},
        {"1.2 equals 1.2.0 with the same build", {200, record(QStringLiteral("1.2"), 41)}, std::nullopt,
         UpdateCheckState::Case::current},
        {"1.2 equals 1.2.0, later build", {200, record(QStringLiteral("1.2"), 42)}, std::nullopt,
         UpdateCheckState::Case::available},
        {"no running version counts as 0.0.0", {200, record(QStringLiteral("0.0.1"), 1)},
         BundleInfo{std::nullopt, std::nullopt}, UpdateCheckState::Case::available},
        {"a running version that does not parse", {200, record(QStringLiteral("1.3.0"), 1)},
         BundleInfo{QStringLiteral("dev"), QStringLiteral("1")}, UpdateCheckState::Case::failed},
        {"304", {304, {}}, std::nullopt, UpdateCheckState::Case::failed},
        {"404", {404, {}}, std::nullopt, UpdateCheckState::Case::failed},
        {"500", {500, record(QStringLiteral("1.3.0"), 50)}, std::nullopt, UpdateCheckState::Case::failed},
        {"no answer", {0, {}}, std::nullopt, UpdateCheckState::Case::failed},
        {"oversized", {200, oversized}, std::nullopt, UpdateCheckState::Case::failed},
        {"duplicate keys", {200, duplicateKeys}, std::nullopt, UpdateCheckState::Case::failed},
        {"build as text", {200, buildAsText}, std::nullopt, UpdateCheckState::Case::failed},
        {"not JSON", {200, "<html>"}, std::nullopt, UpdateCheckState::Case::failed},
        {"a JSON array", {200, "[]"}, std::nullopt, UpdateCheckState::Case::failed},
        {"a broken rule", {200, record(QStringLiteral("1.3"), 0)}, std::nullopt, UpdateCheckState::Case::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked checked = check(c.answer, c.bundle);
        EXPECT_EQ(checked.state.kind(), c.expected);
        if (c.expected == UpdateCheckState::Case::failed) {
            EXPECT_EQ(checked.state.statusText(), failedText);
        }
    }

    // A record reading "1.2" with build 41 produces a current state for "1.2.0" build 41, so it
    // compares equal to the running 1.2.0.
    EXPECT_EQ(check({200, record(QStringLiteral("1.2"), 41)}).state, UpdateCheckState::current(QStringLiteral("1.2.0"), 41));
    const Checked available = check({200, record(QStringLiteral("1.3.0-rc.1"), 7)});
    EXPECT_EQ(available.state.manifest().version, QStringLiteral("1.3.0-rc.1"));
    EXPECT_EQ(available.state.statusText(), QStringLiteral("Orvane 1.3.0-rc.1 (7) is available. Opening it is your choice."));
}

TEST(UpdateCheck, TwoQuickPressesMakeOneRequest)
{
    AppSeams seams = test::testSeams();
    // This fake is built with false, so it holds its answer until finish() is called; that keeps
    // the first check in flight while the second press arrives.
    auto fetcher = std::make_shared<FakeReleaseFetcher>(ReleaseAnswer{200, record(QStringLiteral("1.2.0"), 41)}, false);
    seams.releaseFetcher = fetcher;
    AppModel model(std::make_shared<test::FakeSession>(), seams);

    model.checkForUpdates();
    model.checkForUpdates();
    // Lets any queued work run, so a second request would already have reached the fake before it
    // is counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.updateCheckState().isChecking());
    fetcher->finish();
    ASSERT_TRUE(test::runEventsUntil([&] { return !model.updateCheckState().isChecking(); }));
    // The second press made no request of its own.
    EXPECT_EQ(fetcher->requests().size(), 1u);
    EXPECT_EQ(model.updateCheckState(), UpdateCheckState::current(QStringLiteral("1.2.0"), 41));
}

// The real fetcher against a server on 127.0.0.1 at `port`, with the check's request; a
// `deadlineMs` stands in for its 15 seconds.
ReleaseAnswer fetchFrom(quint16 port, std::optional<int> deadlineMs = std::nullopt)
{
    // Builds the request through the same latestReleaseRequest the check uses, so these tests see
    // its cache, redirect and timeout settings.
    NetworkReleaseFetcher fetcher;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/releases/latest.json").arg(port));
    QNetworkRequest request = updateCheck::latestReleaseRequest(url);
    if (deadlineMs)
        request.setTransferTimeout(*deadlineMs);
    std::optional<ReleaseAnswer> answer;
    // run() starts the coroutine, and its result is stored only after co_await returns; the locals
    // stay alive because the event loop below keeps running until then.
    auto run = [&]() -> QCoro::Task<> { answer = co_await fetcher.get(request); };
    run();
    EXPECT_TRUE(test::runEventsUntil([&] { return answer.has_value(); }, 30000));
    // -1 tells a fetch that never finished apart from every real answer, including the empty
    // answer a failure gives.
    return answer.value_or(ReleaseAnswer{-1, {}});
}

ReleaseAnswer fetchFrom(test::LocalHttpServer& server) { return fetchFrom(server.port()); }

TEST(NetworkReleaseFetcher, SendsOneGetAndPassesTheStatusAndBodyOn)
{
    const QByteArray body = record(QStringLiteral("1.3.0"), 50);
    test::LocalHttpServer server(test::LocalHttpServer::response(200, body));
    EXPECT_EQ(fetchFrom(server), (ReleaseAnswer{200, body}));
    ASSERT_EQ(server.requests().size(), 1u);
    const QByteArray head = server.requests().front();
    EXPECT_TRUE(head.startsWith("GET /releases/latest.json HTTP/1.1\r\n")) << head.toStdString();
    // The whole head is lowered, so the header name and value match whatever case the request
    // uses.
    EXPECT_TRUE(head.toLower().contains("cache-control: no-cache")) << head.toStdString();
}

TEST(NetworkReleaseFetcher, ErrorStatusesAndOversizedAnswersGiveNoRecord)
{
    struct Case {
        const char* name;
        QByteArray response;
        int status;
    };
    // One byte over the limit, the smallest body that must be refused.
    const QByteArray big(ReleaseFetcher::maximumBodyBytes + 1, 'x');
    // Error statuses keep their code but lose their body; anything over the limit, or not HTTP at
    // all, reports status 0 and no body. The case without a length has a body that ends only when
    // the connection closes, so the limit has to be counted while reading and cannot be taken from
    // a Content-Length header.
    const std::vector<Case> cases{
        {"404", test::LocalHttpServer::response(404, "missing"), 404},
        {"500", test::LocalHttpServer::response(500, "broken"), 500},
        {"announced too long", test::LocalHttpServer::response(200, big), 0},
        {"too long without a length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big, 0},
        {"not HTTP", "hello", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LocalHttpServer server(c.response);
        const ReleaseAnswer answer = fetchFrom(server);
        EXPECT_EQ(answer.statusCode, c.status);
        EXPECT_TRUE(answer.body.isEmpty());
    }
}

TEST(NetworkReleaseFetcher, EndsAtOneDeadlineForTheWholeGetHoweverTheServerKeepsItGoing)
{
    // Each server keeps Qt's own transfer timeout from ever firing: a byte or a new redirect comes
    // well within it, and the whole answer would take minutes.
    constexpr int deadlineMs = 2500;
    constexpr qint64 boundMs = 9000; // catches a check that outstays its deadline, not a slow machine
    struct Case {
        const char* name;
        test::SlowHttpServer::Mode mode;
        int intervalMs;
        int requestsAtLeast;
    };
    const Case cases[] = {
        {"one byte a second", test::SlowHttpServer::Mode::trickle, 1000, 1},
        {"a chain of slow redirects", test::SlowHttpServer::Mode::redirects, 700, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SlowHttpServer server(c.mode, c.intervalMs);
        QElapsedTimer clock;
        clock.start();
        const ReleaseAnswer answer = fetchFrom(server.port(), deadlineMs);
        EXPECT_LT(clock.elapsed(), boundMs);
        // A fetch cut off by the deadline gives a default ReleaseAnswer: no status and no body.
        EXPECT_EQ(answer, ReleaseAnswer{});
        // For redirects, at least 2 requests shows the fetcher followed at least one hop before
        // the deadline, so the one deadline covers the whole chain and not each hop.
        EXPECT_GE(server.requests(), c.requestsAtLeast);
        // The cut-off answer maps to the same failed sentence as any other failure.
        EXPECT_EQ(updateCheck::outcome(answer, test::testSeams().bundle, QStringLiteral("releases.orvane.test"))
                      .statusText(),
                  failedText);
    }
}

} // namespace
} // namespace orvane
