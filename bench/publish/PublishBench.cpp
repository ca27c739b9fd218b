// Publishing at "MAX" (1000 rows a second), side by side in one run:
//  1. the program's CPU (both of its threads) over the same seconds of rows with publishing
//     off and with every row published to a real mosquitto on the loopback;
//  2. ten minutes of "MAX" with the broker down, accelerated (600,000 rows as fast as they
//     can be made): the process's memory every minute of rows, without and with publishing;
//  3. from a row to a subscriber on the loopback: the median and the 99th percentile.
//
//   bench_publish [--seconds S] [--part N]   (S seconds of rows for each side of 1, default
//                                            20; N: only that part)
//
// It starts and stops its own broker in a temporary folder; the spool's files go to a
// temporary folder too.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "publish/MosquittoSession.h"
#include "publish/Publisher.h"
#include "support/MosquittoBroker.h"

namespace {

using namespace std::chrono;
using zeadc::MqttSettings;
using zeadc::Publisher;

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

zeadc::RowValues rowValues(int i) {
    zeadc::RowValues r;
    for (std::size_t k = 0; k < 5; ++k) {
        r.volts[k] = std::sin(i * 0.001 + static_cast<double>(k)) * 5 + 5;
        r.readings[k] = r.volts[k] * 10;
        r.formulas[k] = r.volts[k] * 2;
    }
    r.outputs = {1, 0, 1, 0, 0, 1};
    return r;
}

MqttSettings settingsFor(int port) {
    MqttSettings s;
    s.enabled = true;
    s.host = "127.0.0.1";
    s.port = port;
    s.bench = "bench";
    s.qos = 1;
    s.rate = zeadc::kMqttEveryTick;
    return s;
}

// Rows at 1000 a second for the seconds given, as the measurement tick makes them (the
// values and the publishing call); the CPU share of one core the process used meanwhile.
double cpuShareAtMax(Publisher& publisher, int seconds) {
    const double cpu0 = cpuSeconds();
    const auto start = steady_clock::now();
    for (int i = 0; i < seconds * 1000; ++i) {
        std::this_thread::sleep_until(start + milliseconds(i + 1));
        publisher.publishRow(zeadc::stampNow(), rowValues(i));
    }
    const double wall = duration<double>(steady_clock::now() - start).count();
    return 100.0 * (cpuSeconds() - cpu0) / wall;
}

void cpuAtMax(int seconds, const std::string& spool) {
    zeadc::test::MosquittoBroker broker;
    // The subscriber is a process of its own, so that only the program's threads are counted;
    // it ends once it has every row of the publishing side.
    const std::string command =
        "mosquitto_sub -p " + std::to_string(broker.port()) + " -t zeadc/bench/row -q 1 -C " +
        std::to_string(std::max(1, seconds / 4) * (seconds / std::max(1, seconds / 4)) * 1000) +
        " -W " + std::to_string(seconds * 3 + 30) + " | wc -l";
    std::FILE* sub = ::popen(command.c_str(), "r");
    std::this_thread::sleep_for(milliseconds(500));
    Publisher off({spool}, zeadc::mosquittoSessions());
    Publisher on({spool}, zeadc::mosquittoSessions());
    on.apply(settingsFor(broker.port()));
    Publisher atMostOnce({spool}, zeadc::mosquittoSessions());
    MqttSettings qos0 = settingsFor(broker.port());
    qos0.qos = 0;
    qos0.bench = "qos0";
    atMostOnce.apply(qos0);
    zeadc::test::eventually(
        [&] { return on.status().session.connected && atMostOnce.status().session.connected; });
    // Rounds of a few seconds, the two sides taking turns; the least of each side is the
    // figure, as other programs on a shared machine only ever add to it.
    const int rounds = std::max(1, seconds / 4);
    double offShare = 1e9, onShare = 1e9, qos0Share = 1e9;
    for (int r = 0; r < rounds; ++r) {
        offShare = std::min(offShare, cpuShareAtMax(off, seconds / rounds));
        onShare = std::min(onShare, cpuShareAtMax(on, seconds / rounds));
        qos0Share = std::min(qos0Share, cpuShareAtMax(atMostOnce, seconds / rounds));
    }
    seconds = rounds * (seconds / rounds);
    unsigned long arrived = 0;
    if (std::fscanf(sub, "%lu", &arrived) != 1) arrived = 0;
    ::pclose(sub);
    std::printf(
        "1. CPU at MAX, %d s of rows each side in rounds of %d s, the least round: "
        "publishing off %.2f %% of a core, on %.2f %% (%lu rows arrived); difference "
        "%.2f %% of a core\n",
        seconds, seconds / rounds, offShare, onShare, arrived, onShare - offShare);
    std::printf("   at QoS 0: %.2f %% of a core, %.2f %% more than off\n", qos0Share,
                qos0Share - offShare);
}

void memoryWithTheBrokerDown(const std::string& spool) {
    const int port = zeadc::test::freePort();  // nobody listens: every attempt is refused
    auto run = [&](bool publishing) {
        Publisher p({spool}, zeadc::mosquittoSessions());
        if (publishing) p.apply(settingsFor(port));
        std::printf("   %-22s", publishing ? "publishing, MB:" : "not publishing, MB:");
        for (int minute = 1; minute <= 10; ++minute) {
            for (int i = 0; i < 60000; ++i) p.publishRow(zeadc::stampNow(), rowValues(i));
            std::printf(" %6.1f", residentMb());
        }
        const auto st = p.status();
        std::printf("   waiting %zu of %zu, dropped %llu\n", st.waiting, st.bound,
                    static_cast<unsigned long long>(st.dropped));
    };
    std::printf("2. Ten minutes of MAX with the broker down, resident memory after each minute:\n");
    run(false);
    run(true);
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(spool, ec))
        std::filesystem::remove(f.path(), ec);
}

void latency(const std::string& spool) {
    zeadc::test::MosquittoBroker broker;
    std::map<std::uint64_t, steady_clock::time_point> sent, arrived;
    mosquitto_lib_init();
    mosquitto* sub = mosquitto_new("latency", true, &arrived);
    mosquitto_message_callback_set(sub, [](mosquitto*, void* obj, const mosquitto_message* msg) {
        const auto now = steady_clock::now();
        const auto j = nlohmann::json::parse(std::string(
            static_cast<const char*>(msg->payload), static_cast<std::size_t>(msg->payloadlen)));
        (*static_cast<std::map<std::uint64_t, steady_clock::time_point>*>(obj))[j["seq"]] = now;
    });
    mosquitto_connect(sub, "127.0.0.1", broker.port(), 10);
    mosquitto_subscribe(sub, nullptr, "zeadc/bench/row", 1);
    mosquitto_loop_start(sub);
    std::this_thread::sleep_for(milliseconds(300));
    Publisher p({spool}, zeadc::mosquittoSessions());
    p.apply(settingsFor(broker.port()));
    zeadc::test::eventually([&] { return p.status().session.connected; });
    const auto start = steady_clock::now();
    for (int i = 0; i < 5000; ++i) {
        std::this_thread::sleep_until(start + milliseconds(i + 1));
        sent[p.lastSeq() + 1] = steady_clock::now();
        p.publishRow(zeadc::stampNow(), rowValues(i));
    }
    zeadc::test::eventually(
        [&] { return p.status().waiting == 0 && p.status().session.sent == 5000; });
    std::this_thread::sleep_for(milliseconds(300));
    mosquitto_disconnect(sub);
    mosquitto_loop_stop(sub, false);
    std::vector<double> ms;
    for (const auto& [seq, t] : sent)
        if (auto a = arrived.find(seq); a != arrived.end())
            ms.push_back(duration<double, std::milli>(a->second - t).count());
    mosquitto_destroy(sub);
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    std::printf(
        "3. Row to subscriber on the loopback, %zu of 5000 rows at MAX: median %.3f ms, "
        "99th percentile %.3f ms, largest %.3f ms\n",
        ms.size(), ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 20, part = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--part")) part = std::atoi(argv[++i]);
    }
    const auto spool = std::filesystem::temp_directory_path() / "zeadc-bench-publish";
    std::filesystem::create_directories(spool);
    if (part == 0 || part == 1) cpuAtMax(seconds, spool.string());
    if (part == 0 || part == 2) memoryWithTheBrokerDown(spool.string());
    if (part == 0 || part == 3) latency(spool.string());
    std::filesystem::remove_all(spool);
    return 0;
}
