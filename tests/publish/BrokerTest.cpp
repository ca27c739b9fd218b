// Publishing against a real mosquitto broker that each test starts and stops itself.

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "publish/MosquittoSession.h"
#include "publish/Publisher.h"
#include "support/ChildProcess.h"
#include "support/MosquittoBroker.h"
#include "support/TempWorkDir.h"

namespace zeadc {
namespace {

using Json = nlohmann::json;
using test::eventually;
using test::MosquittoBroker;
using test::Subscriber;
using test::TempWorkDir;
using namespace std::chrono_literals;

MqttSettings settingsFor(int port, const std::string& bench = "bench1") {
    MqttSettings s;
    s.enabled = true;
    s.host = "127.0.0.1";
    s.port = port;
    s.bench = bench;
    s.qos = 1;
    return s;
}

SessionOptions quickRetries() {
    SessionOptions o;
    o.firstRetry = 100ms;
    o.longestRetry = 400ms;
    return o;
}

RowValues rowValues(int i) {
    RowValues r;
    for (std::size_t k = 0; k < 5; ++k) {
        r.volts[k] = i * 0.01 + static_cast<double>(k);
        r.readings[k] = i + 0.5 * static_cast<double>(k);
        r.formulas[k] = i * 2.0;
    }
    r.outputs = {1, 0, 1, 0, 0, 1};
    return r;
}

struct Bench {
    explicit Bench(const MqttSettings& s, SessionOptions o = quickRetries(),
                   Spool::Options spool = {})
        : publisher(withFolder(spool), mosquittoSessions(std::move(o))) {
        publisher.apply(s);
    }
    static Spool::Options withFolder(Spool::Options o) {
        if (o.folder == ".") o.folder = std::filesystem::current_path().string();
        return o;
    }
    void rows(int from, int to) {
        for (int i = from; i <= to; ++i) publisher.publishRow(stampNow(), rowValues(i));
    }
    bool connected() const { return publisher.status().session.connected; }
    Publisher publisher;
};

std::vector<std::uint64_t> seqsOf(const Subscriber& sub, const std::string& topic) {
    std::vector<std::uint64_t> seqs;
    for (const auto& r : sub.on(topic)) seqs.push_back(Json::parse(r.payload)["seq"]);
    return seqs;
}

TEST(BrokerPublish, TopicsPayloadsAndOrder) {
    TempWorkDir dir;
    MosquittoBroker broker;
    Subscriber sub(broker.port());
    {
        Bench bench(settingsFor(broker.port()));
        MetaInfo meta;
        meta.version = "9.9";
        meta.channels[0].unit = "кПа";
        meta.formulas[0] = "V1*2";
        bench.publisher.publishMeta(meta);
        ASSERT_TRUE(eventually([&] { return bench.connected(); }));
        bench.rows(1, 200);
        bench.publisher.publishAlarm(alarmJson(isoTime(stampNow()), AlarmEvent::Above, 3, 7, 0, 5));
        ASSERT_TRUE(eventually([&] { return sub.count("zeadc/bench1/alarm") == 1; }));
        ASSERT_TRUE(eventually([&] { return sub.count("zeadc/bench1/row") == 200; }));
        EXPECT_TRUE(eventually([&] { return bench.publisher.status().session.sent == 201u; }));

        const auto rows = sub.on("zeadc/bench1/row");
        std::uint64_t expected = 1;
        for (const auto& r : rows) {
            const Json j = Json::parse(r.payload);
            EXPECT_EQ(j["seq"], expected++);
            EXPECT_TRUE(std::regex_match(
                j["time"].get<std::string>(),
                std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)")));
            EXPECT_EQ(j["volts"].size(), 5u);
            EXPECT_EQ(j["readings"].size(), 5u);
            EXPECT_EQ(j["outputs"].size(), 6u);
            EXPECT_EQ(j["formulas"].size(), 5u);
            EXPECT_FALSE(r.retained);
        }
        EXPECT_EQ(Json::parse(rows.back().payload)["readings"][4], 202);
        // The plain values: the newest row's readings, as numbers.
        ASSERT_TRUE(eventually([&] {
            const auto ch5 = sub.on("zeadc/bench1/ch5");
            return !ch5.empty() && ch5.back().payload == "202";
        }));
        EXPECT_EQ(sub.on("zeadc/bench1/ch1").back().payload, "200");
        const auto status = sub.on("zeadc/bench1/status");
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.front().payload, "online");
        const auto metas = sub.on("zeadc/bench1/meta");
        ASSERT_EQ(metas.size(), 1u);
        EXPECT_EQ(Json::parse(metas[0].payload)["channels"][0]["unit"], "кПа");
        // A change of meta is sent again; the same meta is not.
        bench.publisher.publishMeta(meta);
        meta.formulas[0] = "V1*3";
        bench.publisher.publishMeta(meta);
        ASSERT_TRUE(eventually([&] { return sub.count("zeadc/bench1/meta") == 2; }));
        EXPECT_EQ(Json::parse(sub.on("zeadc/bench1/meta")[1].payload)["formulas"][0], "V1*3");
    }
    // The clean close says "offline"; a late subscriber gets the retained status and meta.
    ASSERT_TRUE(eventually([&] {
        const auto s = sub.on("zeadc/bench1/status");
        return !s.empty() && s.back().payload == "offline";
    }));
    Subscriber late(broker.port(), "zeadc/#", "late");
    ASSERT_TRUE(eventually([&] { return late.count("zeadc/bench1/meta") == 1; }));
    ASSERT_TRUE(eventually([&] { return late.count("zeadc/bench1/status") == 1; }));
    EXPECT_EQ(late.on("zeadc/bench1/status")[0].payload, "offline");
    EXPECT_TRUE(late.on("zeadc/bench1/status")[0].retained);
    EXPECT_TRUE(late.on("zeadc/bench1/meta")[0].retained);
    EXPECT_EQ(late.count("zeadc/bench1/row"), 0u);
    // Subscribing to nothing: the broker saw no SUBSCRIBE from the bench.
    EXPECT_EQ(broker.logCount("Received SUBSCRIBE from zeadc-"), 0);
}

TEST(BrokerPublish, LastWillSaysOfflineAfterTheProgramIsKilled) {
    TempWorkDir dir;
    MosquittoBroker broker;
    const int port = broker.port();
    // Forked while this process has one thread; the retained status reaches the
    // subscriber whenever it comes.
    test::ChildProcess child([port] {
        Bench bench(settingsFor(port, "killed"));
        for (;;) ::pause();
        return 0;
    });
    Subscriber sub(broker.port());
    ASSERT_TRUE(eventually([&] {
        const auto s = sub.on("zeadc/killed/status");
        return !s.empty() && s.back().payload == "online";
    }));
    ::kill(child.pid(), SIGKILL);
    EXPECT_EQ(child.wait().signal, SIGKILL);
    ASSERT_TRUE(eventually([&] {
        const auto s = sub.on("zeadc/killed/status");
        return s.back().payload == "offline";
    }));
}

// The broker is stopped for a few seconds of rows (counted, not timed) and started again:
// every row arrives, those of the outage exactly once, all in order of sequence number.
TEST(BrokerPublish, RowsOfAnOutageArriveOnceAndInOrder) {
    TempWorkDir dir;
    MosquittoBroker::Options o;
    o.persistence = true;  // keeps the subscriber's session over the restart
    MosquittoBroker broker(o);
    Subscriber sub(broker.port());
    // A small memory share, so that the outage's rows go to disk too.
    Bench bench(settingsFor(broker.port()), quickRetries(),
                {std::filesystem::current_path().string(), 300, 100, 100000});
    ASSERT_TRUE(eventually([&] { return bench.connected(); }));
    bench.rows(1, 100);
    ASSERT_TRUE(eventually([&] { return sub.count("zeadc/bench1/row") == 100; }));

    broker.stop();
    ASSERT_TRUE(eventually([&] { return !bench.connected(); }));
    const std::uint64_t outageFrom = bench.publisher.lastSeq() + 1;
    // About three seconds of rows at "MAX".
    for (int i = 101; i <= 3100; ++i) {
        bench.rows(i, i);
        std::this_thread::sleep_for(1ms);
    }
    const std::uint64_t outageTo = bench.publisher.lastSeq();
    EXPECT_GT(bench.publisher.status().waiting, 2000u);
    EXPECT_FALSE(bench.connected());
    broker.start();
    bench.rows(3101, 3200);
    ASSERT_TRUE(eventually(
        [&] {
            const auto seqs = seqsOf(sub, "zeadc/bench1/row");
            return std::set<std::uint64_t>(seqs.begin(), seqs.end()).size() == 3200;
        },
        60s))
        << "unique rows: " <<
        [&] {
            const auto seqs = seqsOf(sub, "zeadc/bench1/row");
            return std::set<std::uint64_t>(seqs.begin(), seqs.end()).size();
        }()
        << ", " << statusLine(bench.publisher.status()) << "\n"
        << broker.logText().substr(0, 3000);
    const auto seqs = seqsOf(sub, "zeadc/bench1/row");
    std::set<std::uint64_t> seen;
    std::uint64_t last = 0;
    for (std::uint64_t s : seqs) {
        const bool again = !seen.insert(s).second;
        // A row the broker took just before it stopped may come again (same number);
        // a row of the outage never does, and nothing comes out of order.
        if (again) {
            EXPECT_LT(s, outageFrom);
            continue;
        }
        EXPECT_GT(s, last);
        last = s;
    }
    EXPECT_EQ(*seen.rbegin(), 3200u);
    EXPECT_GE(outageTo - outageFrom + 1, 3000u);
    EXPECT_EQ(bench.publisher.status().dropped, 0u);
    EXPECT_EQ(bench.publisher.status().waiting, 0u);
}

// Time between attempts is virtual: it runs as fast as the attempts, up to a minute.
struct VirtualMinute {
    std::atomic<long long> ms{0};
    std::atomic<bool> atEnd{false};
    SessionOptions options() {
        SessionOptions o;  // the program's own back-off
        o.pause = [this](std::chrono::milliseconds d, const std::function<bool()>& stopping) {
            if (ms + d.count() > 60000) {
                atEnd = true;
                while (!stopping()) std::this_thread::sleep_for(1ms);
                return false;
            }
            ms += d.count();
            return true;
        };
        return o;
    }
};

TEST(BrokerPublish, WrongPasswordIsSaidAndTriedABoundedNumberOfTimesAMinute) {
    TempWorkDir dir;
    MosquittoBroker::Options o;
    o.user = "bench";
    o.password = "right-one";
    MosquittoBroker broker(o);
    VirtualMinute minute;
    MqttSettings s = settingsFor(broker.port());
    s.user = "bench";
    s.password = "wrong-one";
    {
        Bench bench(s, minute.options());
        ASSERT_TRUE(eventually([&] { return minute.atEnd.load(); }));
        const PublishStatus st = bench.publisher.status();
        EXPECT_EQ(st.session.failure, BrokerFailure::Auth);
        EXPECT_FALSE(st.session.connected);
        const std::string line = statusLine(st);
        EXPECT_NE(line.find("Нет связи с брокером"), std::string::npos) << line;
        EXPECT_NE(line.find("имя пользователя или пароль"), std::string::npos) << line;
        EXPECT_EQ(line.find("wrong-one"), std::string::npos);
        // Doubling from a second up to a minute, with jitter: at most eight in a minute.
        EXPECT_GE(st.session.attempts, 3u);
        EXPECT_LE(st.session.attempts, 8u);
        EXPECT_EQ(st.session.failures, st.session.attempts);
    }
    const int atBroker = broker.logCount("not authorised");
    EXPECT_GE(atBroker, 3);
    EXPECT_LE(atBroker, 8);
    EXPECT_EQ(broker.logText().find("wrong-one"), std::string::npos);
}

TEST(BrokerPublish, BackOffDoublesUpToTheLongestWithJitter) {
    SessionOptions o;
    EXPECT_EQ(retryDelay(o, 0, 0.0), 500ms);
    EXPECT_EQ(retryDelay(o, 0, 0.999), 999ms);
    EXPECT_EQ(retryDelay(o, 3, 0.0), 4000ms);
    EXPECT_EQ(retryDelay(o, 30, 0.0), 30000ms);
    EXPECT_LE(retryDelay(o, 1000, 0.999), 60000ms);
}

// A CA, and a broker certificate it signed for 127.0.0.1, made here by openssl.
struct Certificates {
    explicit Certificates(const std::filesystem::path& folder) : dir(folder) {
        const std::string d = dir.string();
        auto ok = [](const std::string& c) {
            return test::run("{ " + c + "; } >/dev/null 2>&1") == 0;
        };
        made = ok("cd '" + d +
                  "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt "
                  "-days 2 -subj /CN=zeadc-test-ca") &&
               ok("cd '" + d +
                  "' && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
                  "-subj /CN=127.0.0.1") &&
               ok("cd '" + d +
                  "' && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && openssl x509 -req "
                  "-in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt "
                  "-days 2 -extfile ext.cnf") &&
               ok("cd '" + d +
                  "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out "
                  "other.crt -days 2 -subj /CN=someone-else") &&
               ok("cd '" + d +
                  "' && openssl req -newkey rsa:2048 -nodes -keyout client.key -out client.csr "
                  "-subj /CN=bench && openssl x509 -req -in client.csr -CA ca.crt -CAkey ca.key "
                  "-CAcreateserial -out client.crt -days 2");
    }
    std::string file(const char* name) const { return (dir / name).string(); }
    // A broker on TLS with the certificate the CA signed.
    MosquittoBroker::Options broker(bool requireClientCertificate = false) const {
        MosquittoBroker::Options o;
        o.cafile = file("ca.crt");
        o.certfile = file("server.crt");
        o.keyfile = file("server.key");
        o.requireCertificate = requireClientCertificate;
        return o;
    }
    std::filesystem::path dir;
    bool made = false;
};

TEST(BrokerPublish, TlsWithACertificateTheCaSignedAndNotOtherwise) {
    TempWorkDir dir;
    Certificates certs(dir.path());
    ASSERT_TRUE(certs.made);
    MosquittoBroker broker(certs.broker());
    // The subscriber reads through the broker's TLS listener with the same CA.
    Subscriber sub(broker.port(), "zeadc/#", "tls-sub", certs.file("ca.crt"));
    MqttSettings s = settingsFor(broker.port(), "secure");
    s.tls = true;
    s.ca = certs.file("ca.crt");
    {
        Bench bench(s);
        ASSERT_TRUE(eventually([&] { return bench.connected(); }));
        bench.rows(1, 10);
        ASSERT_TRUE(eventually([&] { return sub.count("zeadc/secure/row") == 10; }));
    }
    // A broker whose certificate this CA did not sign is not talked to.
    s.ca = certs.file("other.crt");
    Bench wrong(s);
    ASSERT_TRUE(
        eventually([&] { return wrong.publisher.status().session.failure == BrokerFailure::Tls; }));
    wrong.rows(11, 12);
    EXPECT_FALSE(wrong.connected());
    EXPECT_EQ(sub.count("zeadc/secure/row"), 10u);
    // Files that cannot be read are said as such.
    s.ca = certs.file("missing.crt");
    Bench missing(s);
    ASSERT_TRUE(eventually(
        [&] { return missing.publisher.status().session.failure == BrokerFailure::Files; }));
}

TEST(BrokerPublish, TlsWithAClientCertificateWhereTheBrokerAsksForOne) {
    TempWorkDir dir;
    Certificates certs(dir.path());
    ASSERT_TRUE(certs.made);
    MosquittoBroker broker(certs.broker(true));
    Subscriber sub(broker.port(), "zeadc/#", "tls-sub", certs.file("ca.crt"),
                   certs.file("client.crt"), certs.file("client.key"));
    MqttSettings s = settingsFor(broker.port(), "signed");
    s.tls = true;
    s.ca = certs.file("ca.crt");
    {
        Bench without(s);
        ASSERT_TRUE(eventually([&] { return without.publisher.status().session.failures > 0; }));
        EXPECT_FALSE(without.connected());
    }
    s.cert = certs.file("client.crt");
    s.key = certs.file("client.key");
    Bench with(s);
    ASSERT_TRUE(eventually([&] { return with.connected(); }));
    with.rows(1, 5);
    ASSERT_TRUE(eventually([&] { return sub.count("zeadc/signed/row") == 5; }));
}

TEST(BrokerPublish, UnresolvableAndRefusedHostsNeverHoldTheTicks) {
    struct Case {
        const char* host;
        int port;
        BrokerFailure failure;
    };
    for (const Case& c : {Case{"no-such-host.invalid", 1883, BrokerFailure::Unresolved},
                          Case{"127.0.0.1", test::freePort(), BrokerFailure::Refused}}) {
        // A folder each: what the first case left waiting would be the second's.
        TempWorkDir dir;
        MqttSettings s = settingsFor(c.port);
        s.host = c.host;
        Bench bench(s);
        // Ticks go on while the session fails: every row is taken at once and waits.
        int ticks = 0;
        for (int i = 1; i <= 2000; ++i, ++ticks) bench.rows(i, i);
        EXPECT_EQ(ticks, 2000);
        ASSERT_TRUE(eventually([&] {
            return bench.publisher.status().session.failure == c.failure;
        })) << c.host;
        bench.rows(2001, 2100);
        const PublishStatus st = bench.publisher.status();
        EXPECT_EQ(st.waiting, 2100u) << c.host;
        EXPECT_NE(statusLine(st).find("Нет связи с брокером"), std::string::npos);
    }
}

// An address that answers nothing: connecting hangs in the session's thread, never here,
// and switching publishing off returns (the session's thread is left to finish).
TEST(BrokerPublish, UnreachableHostDoesNotHoldTheTicksOrTheClose) {
    TempWorkDir dir;
    MqttSettings s = settingsFor(1883);
    s.host = "192.0.2.1";  // TEST-NET-1: routed nowhere
    auto bench = std::make_unique<Bench>(s);
    for (int i = 1; i <= 1000; ++i) bench->rows(i, i);
    EXPECT_FALSE(bench->connected());
    EXPECT_EQ(bench->publisher.status().waiting, 1000u);
    bench.reset();
}

}  // namespace
}  // namespace zeadc
