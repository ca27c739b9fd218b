#pragma once

// A real mosquitto broker for a test: on 127.0.0.1, on a free port, with its configuration
// and files in a folder of its own; stopped (and started again on the same port) by the
// test. And a subscriber on libmosquitto that records what arrives.

#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zeadc::test {

// A port nobody listens on at this moment.
inline int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

inline bool canConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Polls a condition until it holds or the bound passes; the bound only ends a test that
// would otherwise hang.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline int run(const std::string& command) {
    return std::system(command.c_str());
}

class MosquittoBroker {
  public:
    struct Options {
        std::string user, password;             // a password file when given
        std::string cafile, certfile, keyfile;  // a TLS listener when given
        bool persistence = false;
        bool requireCertificate = false;  // clients must show one the CA signed
    };

    MosquittoBroker() : MosquittoBroker(Options()) {}
    explicit MosquittoBroker(Options options) : options_(std::move(options)) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zeadc-broker-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        port_ = freePort();
        writeConfig();
        start();
    }
    ~MosquittoBroker() {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    int port() const { return port_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::string logText() const {
        std::ifstream in(folder_ / "broker.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Lines of the log that hold the text.
    int logCount(const std::string& text) const {
        std::ifstream in(folder_ / "broker.log");
        int n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    void start() {
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test that dies (a sanitizer's halt, a kill) takes its broker with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string conf = (folder_ / "mosquitto.conf").string();
            // Its warnings go to its log; the test's output stays the test's.
            if (std::FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
            ::execlp("mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (!eventually([this] { return canConnect(port_); })) {
            stop();
            throw std::runtime_error("the broker did not start:\n" + logText());
        }
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    void writeConfig() {
        std::ofstream conf(folder_ / "mosquitto.conf");
        conf << "listener " << port_ << " 127.0.0.1\n"
             << "log_dest file " << (folder_ / "broker.log").string() << "\n"
             << "log_type all\n"
             << "connection_messages true\n"
             << "max_queued_messages 0\n";
        // Run as root, the broker would change to its own user, who cannot read our folder.
        if (::geteuid() == 0) conf << "user root\n";
        if (options_.persistence)
            conf << "persistence true\npersistence_location " << folder_.string() << "/\n";
        if (options_.user.empty()) {
            conf << "allow_anonymous true\n";
        } else {
            const std::string file = (folder_ / "passwords").string();
            run("mosquitto_passwd -b -c '" + file + "' '" + options_.user + "' '" +
                options_.password + "' >/dev/null 2>&1");
            conf << "allow_anonymous false\npassword_file " << file << "\n";
        }
        if (!options_.cafile.empty())
            conf << "cafile " << options_.cafile << "\ncertfile " << options_.certfile
                 << "\nkeyfile " << options_.keyfile << "\n"
                 << "require_certificate " << (options_.requireCertificate ? "true" : "false")
                 << "\n";
    }

    Options options_;
    std::filesystem::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

struct Received {
    std::string topic, payload;
    bool retained = false;
};

// Subscribes to zeadc/# with QoS 1 in a session the broker keeps (its own id, no clean
// start), so that what arrives while it reconnects after a broker restart is kept for it.
class Subscriber {
  public:
    explicit Subscriber(int port, std::string filter = "zeadc/#", std::string id = "test-sub",
                        const std::string& cafile = {}, const std::string& certfile = {},
                        const std::string& keyfile = {})
        : filter_(std::move(filter)) {
        mosquitto_lib_init();
        mosq_ = mosquitto_new(id.c_str(), false, this);
        if (!cafile.empty())
            mosquitto_tls_set(mosq_, cafile.c_str(), nullptr,
                              certfile.empty() ? nullptr : certfile.c_str(),
                              keyfile.empty() ? nullptr : keyfile.c_str(), nullptr);
        mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
        mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void* self, int rc) {
            if (rc == 0) {
                auto* s = static_cast<Subscriber*>(self);
                mosquitto_subscribe(m, nullptr, s->filter_.c_str(), 1);
            }
        });
        mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
            auto* s = static_cast<Subscriber*>(self);
            std::lock_guard lock(s->mutex_);
            ++s->subscribed_;
        });
        mosquitto_message_callback_set(
            mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
                auto* s = static_cast<Subscriber*>(self);
                std::lock_guard lock(s->mutex_);
                s->received_.push_back({m->topic,
                                        std::string(static_cast<const char*>(m->payload),
                                                    static_cast<std::size_t>(m->payloadlen)),
                                        m->retain});
            });
        mosquitto_connect(mosq_, "127.0.0.1", port, 5);
        mosquitto_loop_start(mosq_);
        if (!eventually([this] { return subscriptions() > 0; }))
            throw std::runtime_error("the subscriber did not subscribe");
    }
    ~Subscriber() {
        mosquitto_disconnect(mosq_);
        // The loop ends by itself after the disconnect; cancelling it could leave a lock held.
        mosquitto_loop_stop(mosq_, false);
        mosquitto_destroy(mosq_);
    }
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;

    int subscriptions() const {
        std::lock_guard lock(mutex_);
        return subscribed_;
    }
    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<Received> on(const std::string& topic) const {
        std::vector<Received> found;
        for (const Received& r : received())
            if (r.topic == topic) found.push_back(r);
        return found;
    }
    std::size_t count(const std::string& topic) const { return on(topic).size(); }

  private:
    std::string filter_;
    mosquitto* mosq_ = nullptr;
    mutable std::mutex mutex_;
    int subscribed_ = 0;
    std::vector<Received> received_;
};

}  // namespace zeadc::test
