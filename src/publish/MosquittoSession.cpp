#include "publish/MosquittoSession.h"

#include <mosquitto.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "platform/Files.h"

namespace zeadc {

namespace {

using Ms = std::chrono::milliseconds;

// How long a session that is ending waits for its close to reach the broker, and how long
// the GUI thread waits for the session's thread before leaving it to finish on its own
// (a name lookup cannot be interrupted).
constexpr int kCloseMs = 1000;
constexpr auto kJoinWait = std::chrono::milliseconds(1500);
// Rows that come within this time of a wake-up go out together: one wake of the session
// thread for a few tens of rows at "MAX", not one a row.
constexpr auto kGather = std::chrono::milliseconds(30);
// The plain values are for dashboards: the newest readings at most this often.
constexpr auto kPlainEvery = std::chrono::milliseconds(100);

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// What the GUI thread and the session's thread share; it outlives either of them.
struct Shared {
    MqttSettings settings;
    std::shared_ptr<Outbox> outbox;
    SessionOptions options;
    std::atomic<bool> stop{false};
    int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> wakePending{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    mutable std::mutex statusMutex;
    SessionStatus status;

    ~Shared() {
        if (wakeFd >= 0) ::close(wakeFd);
    }
    // One wake-up at a time: rows that come while one is pending ride on it.
    void wake() {
        if (wakePending.exchange(true)) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }
    // Reads the wake-up; rows that come meanwhile add none until rowsTaken().
    void drainWake() {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wakeFd, &count, sizeof count);
    }
    void rowsTaken() { wakePending = false; }
    void fail(BrokerFailure failure, std::string reason) {
        std::lock_guard lock(statusMutex);
        status.connected = false;
        status.failure = failure;
        status.reason = std::move(reason);
        ++status.failures;
    }
    template <typename Change>
    void update(Change change) {
        std::lock_guard lock(statusMutex);
        change(status);
    }
    bool pause(Ms delay) {
        auto stopping = [this] { return stop.load(); };
        if (options.pause) return options.pause(delay, stopping) && !stop;
        std::unique_lock lock(mutex);
        return !changed.wait_for(lock, delay, stopping);
    }
};

std::string hostPort(const MqttSettings& s) {
    return "«" + s.host + ":" + std::to_string(s.port) + "»";
}

// One connection, from the attempt to its end.
class Connection {
  public:
    explicit Connection(Shared& s) : s_(s) {}
    ~Connection() {
        if (mosq_) mosquitto_destroy(mosq_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // True when the broker accepted the connection at some point.
    bool run();

  private:
    bool setUp();
    void feed();
    void publishEntry(Outgoing& e);
    void publishPlain();
    // How long the socket may be waited on: less while plain values are due.
    int waitMs() const;
    bool moreToRead() const;
    bool serviceSocket(int timeoutMs);
    void closeCleanly();
    void end(BrokerFailure failure, std::string reason);
    void endOnError(int rc);
    std::string topic(const std::string& leaf) const { return topicOf(s_.settings.bench, leaf); }

    static void onConnect(mosquitto*, void* self, int rc) {
        static_cast<Connection*>(self)->connected(rc);
    }
    static void onDisconnect(mosquitto*, void* self, int) {
        auto* c = static_cast<Connection*>(self);
        if (!c->ended_) c->end(BrokerFailure::Lost, "связь с брокером прервана");
    }
    static void onPublish(mosquitto*, void* self, int mid) {
        static_cast<Connection*>(self)->acknowledged(mid);
    }
    void connected(int rc);
    void acknowledged(int mid);

    Shared& s_;
    mosquitto* mosq_ = nullptr;
    bool connected_ = false;
    bool everConnected_ = false;
    bool ended_ = false;
    bool metaDue_ = true;
    bool onlineDue_ = false;
    std::deque<std::pair<int, Outgoing>> inflight_;
    std::optional<std::array<std::string, 5>> newestPlain_;
    bool caughtUp_ = false;
    bool gathering_ = false;
    std::chrono::steady_clock::time_point gatherUntil_{};
    std::chrono::steady_clock::time_point plainDue_{};
};

bool Connection::setUp() {
    const MqttSettings& st = s_.settings;
    const std::string id = "zeadc-" + st.bench + "-" + std::to_string(::getpid());
    mosq_ = mosquitto_new(id.c_str(), true, this);
    if (!mosq_) {
        end(BrokerFailure::Files, "недостаточно памяти");
        return false;
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_SEND_MAXIMUM, s_.options.window);
    // A row goes out when it is made, not when the broker's last acknowledgement is in.
    mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 0);
    const std::string statusTopic = topic("status");
    mosquitto_will_set(mosq_, statusTopic.c_str(), 7, kStatusOffline, 1, true);
    if (!st.user.empty() || !st.password.empty())
        mosquitto_username_pw_set(mosq_, st.user.c_str(),
                                  st.password.empty() ? nullptr : st.password.c_str());
    if (st.tls) {
        auto orNull = [](const std::string& v) { return v.empty() ? nullptr : v.c_str(); };
        if (st.ca.empty()) mosquitto_int_option(mosq_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        const int rc = mosquitto_tls_set(mosq_, orNull(st.ca), nullptr, orNull(st.cert),
                                         orNull(st.key), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            end(BrokerFailure::Files,
                "не удалось прочитать файлы TLS (сертификат центра, сертификат или ключ)");
            return false;
        }
        // The broker's certificate and its name are always checked.
        mosquitto_tls_opts_set(mosq_, 1, nullptr, nullptr);
        mosquitto_tls_insecure_set(mosq_, false);
    }
    mosquitto_connect_callback_set(mosq_, onConnect);
    mosquitto_disconnect_callback_set(mosq_, onDisconnect);
    mosquitto_publish_callback_set(mosq_, onPublish);
    return true;
}

void Connection::end(BrokerFailure failure, std::string reason) {
    ended_ = true;
    connected_ = false;
    s_.fail(failure, std::move(reason));
}

void Connection::endOnError(int rc) {
    if (ended_) return;
    const MqttSettings& st = s_.settings;
    switch (rc) {
        case MOSQ_ERR_EAI:
            end(BrokerFailure::Unresolved, "неизвестный узел «" + st.host + "»");
            return;
        case MOSQ_ERR_TLS:
            end(BrokerFailure::Tls, "защищённое соединение с " + hostPort(st) +
                                        " не установлено: сертификат брокера не прошёл "
                                        "проверку или брокер не принял соединение TLS");
            return;
        case MOSQ_ERR_ERRNO:
            if (errno == ECONNREFUSED) {
                end(BrokerFailure::Refused, "брокер " + hostPort(st) + " не принимает соединения");
                return;
            }
            end(everConnected_ ? BrokerFailure::Lost : BrokerFailure::Refused,
                hostPort(st) + ": " + systemReason(errno));
            return;
        default:
            end(everConnected_ ? BrokerFailure::Lost : BrokerFailure::Refused,
                std::string(everConnected_ ? "связь с брокером прервана: "
                                           : "соединение не установлено: ") +
                    mosquitto_strerror(rc));
    }
}

void Connection::connected(int rc) {
    if (rc != 0) {
        // 4: a wrong user name or password; 5: not authorised (mosquitto's answer to both).
        if (rc == 4 || rc == 5)
            end(BrokerFailure::Auth,
                "брокер " + hostPort(s_.settings) + " не принял имя пользователя или пароль");
        else
            end(BrokerFailure::Refused,
                "брокер " + hostPort(s_.settings) +
                    " отказал в соединении: " + mosquitto_connack_string(rc));
        return;
    }
    connected_ = everConnected_ = true;
    metaDue_ = true;
    s_.update([](SessionStatus& st) {
        st.connected = true;
        st.failure = BrokerFailure::None;
        st.reason.clear();
    });
    // Said from feed(): libmosquitto holds a lock of its own while calling back.
    onlineDue_ = true;
}

void Connection::acknowledged(int mid) {
    const auto it = std::find_if(inflight_.begin(), inflight_.end(),
                                 [mid](const auto& p) { return p.first == mid; });
    if (it == inflight_.end()) return;
    inflight_.erase(it);
    s_.update([](SessionStatus& st) { ++st.sent; });
}

void Connection::publishEntry(Outgoing& e) {
    const int qos = s_.settings.qos;
    const std::string t = topic(e.leaf);
    int mid = 0;
    const int rc = mosquitto_publish(mosq_, &mid, t.c_str(), static_cast<int>(e.payload.size()),
                                     e.payload.data(), qos, false);
    if (rc != MOSQ_ERR_SUCCESS) {
        s_.outbox->giveBack({std::move(e)});
        endOnError(rc);
        return;
    }
    // The plain values are the current readings: a row from the backlog does not set them.
    if (e.leaf == "row") newestPlain_ = e.plain;
    if (qos == 0)
        s_.update([](SessionStatus& st) { ++st.sent; });
    else
        inflight_.emplace_back(mid, std::move(e));
}

void Connection::feed() {
    if (onlineDue_) {
        const std::string statusTopic = topic("status");
        mosquitto_publish(mosq_, nullptr, statusTopic.c_str(), 6, kStatusOnline, 1, true);
        onlineDue_ = false;
    }
    if (auto meta = s_.outbox->takeMeta(metaDue_)) {
        const std::string t = topic("meta");
        mosquitto_publish(mosq_, nullptr, t.c_str(), static_cast<int>(meta->size()), meta->data(),
                          1, true);
    }
    metaDue_ = false;
    const std::size_t window = static_cast<std::size_t>(s_.options.window);
    // QoS 0 has no acknowledgement: the socket's queue being written out is the pace.
    if (s_.settings.qos == 0 && mosquitto_want_write(mosq_)) return;
    const std::size_t room = s_.settings.qos == 0 ? window : window - inflight_.size();
    if (room == 0) return;
    bool emptied = false;
    std::vector<Outgoing> batch = s_.outbox->take(room, &emptied);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (ended_) {
            s_.outbox->giveBack(std::vector<Outgoing>(std::make_move_iterator(batch.begin() + i),
                                                      std::make_move_iterator(batch.end())));
            return;
        }
        publishEntry(batch[i]);
    }
    caughtUp_ = emptied;
    publishPlain();
}

// The newest row sets the plain values once nothing newer waits behind it.
void Connection::publishPlain() {
    const auto now = std::chrono::steady_clock::now();
    if (caughtUp_ && newestPlain_ && now >= plainDue_) {
        plainDue_ = now + kPlainEvery;
        for (std::size_t i = 0; i < newestPlain_->size(); ++i) {
            const std::string ch = topic("ch" + std::to_string(i + 1));
            const std::string& v = (*newestPlain_)[i];
            mosquitto_publish(mosq_, nullptr, ch.c_str(), static_cast<int>(v.size()), v.data(), 0,
                              false);
        }
        newestPlain_.reset();
    }
}

bool Connection::moreToRead() const {
    if (auto* ssl = static_cast<SSL*>(mosquitto_ssl_get(mosq_)); ssl && SSL_pending(ssl) > 0)
        return true;
    int bytes = 0;
    const int fd = mosquitto_socket(mosq_);
    return fd >= 0 && ::ioctl(fd, FIONREAD, &bytes) == 0 && bytes > 0;
}

int Connection::waitMs() const {
    if (gathering_) {
        const auto left =
            std::chrono::duration_cast<Ms>(gatherUntil_ - std::chrono::steady_clock::now());
        return static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 1000));
    }
    if (!newestPlain_) return 1000;
    const auto left = std::chrono::duration_cast<Ms>(plainDue_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 1000));
}

// One wait for the socket or a wake-up, and the work it brings; false when it ended.
bool Connection::serviceSocket(int timeoutMs) {
    pollfd fds[2] = {};
    fds[0].fd = mosquitto_socket(mosq_);
    fds[0].events = static_cast<short>(POLLIN | (mosquitto_want_write(mosq_) ? POLLOUT : 0));
    fds[1].fd = s_.wakeFd;
    fds[1].events = POLLIN;
    if (fds[0].fd < 0) {
        endOnError(MOSQ_ERR_NO_CONN);
        return false;
    }
    if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR) {
        endOnError(MOSQ_ERR_ERRNO);
        return false;
    }
    if (fds[1].revents) {
        s_.drainWake();
        if (!gathering_) gatherUntil_ = std::chrono::steady_clock::now() + kGather;
        gathering_ = true;
    }
    int rc = MOSQ_ERR_SUCCESS;
    // A read takes one packet: the rest of what came (acknowledgements come in bursts,
    // and TLS keeps whole records) is read now, not at the next poll.
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) do
            rc = mosquitto_loop_read(mosq_, 1);
        while (rc == MOSQ_ERR_SUCCESS && moreToRead());
    if (rc == MOSQ_ERR_SUCCESS && (fds[0].revents & POLLOUT)) rc = mosquitto_loop_write(mosq_, 1);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_misc(mosq_);
    if (rc != MOSQ_ERR_SUCCESS) endOnError(rc);
    return !ended_;
}

void Connection::closeCleanly() {
    if (connected_) {
        const std::string statusTopic = topic("status");
        mosquitto_publish(mosq_, nullptr, statusTopic.c_str(), 7, kStatusOffline, 1, true);
        mosquitto_disconnect(mosq_);
        ended_ = true;  // what follows is the close, not a failure
        const auto until = std::chrono::steady_clock::now() + Ms(kCloseMs);
        while (mosquitto_want_write(mosq_) && std::chrono::steady_clock::now() < until) {
            pollfd fd{mosquitto_socket(mosq_), POLLOUT, 0};
            if (fd.fd < 0 || ::poll(&fd, 1, 50) < 0) break;
            if (mosquitto_loop_write(mosq_, 1) != MOSQ_ERR_SUCCESS) break;
        }
    }
    std::vector<Outgoing> back;
    for (auto& [mid, e] : inflight_) back.push_back(std::move(e));
    inflight_.clear();
    s_.outbox->giveBack(std::move(back));
}

bool Connection::run() {
    if (!setUp()) return false;
    s_.update([](SessionStatus& st) { ++st.attempts; });
    const MqttSettings& st = s_.settings;
    const int rc =
        mosquitto_connect_async(mosq_, st.host.c_str(), st.port, s_.options.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        endOnError(rc);
        return false;
    }
    while (!s_.stop) {
        if (gathering_ && std::chrono::steady_clock::now() >= gatherUntil_) {
            gathering_ = false;
            s_.rowsTaken();
        }
        if (connected_ && !gathering_) feed();
        if (ended_ || !serviceSocket(waitMs())) break;
    }
    if (s_.stop) {
        closeCleanly();
        return everConnected_;
    }
    // Rows handed over but not acknowledged go again, first, on the next connection; one
    // the broker had taken arrives twice, with the same sequence number.
    std::vector<Outgoing> back;
    for (auto& [mid, e] : inflight_) back.push_back(std::move(e));
    inflight_.clear();
    s_.outbox->giveBack(std::move(back));
    return everConnected_;
}

void runSession(const std::shared_ptr<Shared>& s) {
    std::mt19937 random(std::random_device{}());
    std::uniform_real_distribution<double> jitter(0.0, 1.0);
    int attempt = 0;
    while (!s->stop) {
        if (Connection(*s).run()) attempt = 0;
        if (s->stop || !s->pause(retryDelay(s->options, attempt++, jitter(random)))) break;
    }
    std::lock_guard lock(s->mutex);
    s->finished = true;
    s->changed.notify_all();
}

class MosquittoSession final : public BrokerSession {
  public:
    MosquittoSession(const MqttSettings& settings, std::shared_ptr<Outbox> outbox,
                     SessionOptions options)
        : shared_(std::make_shared<Shared>()) {
        initLibrary();
        shared_->settings = settings;
        shared_->outbox = std::move(outbox);
        shared_->options = std::move(options);
        thread_ = std::thread([s = shared_] { runSession(s); });
    }
    ~MosquittoSession() override {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->stop = true;
            shared_->changed.notify_all();
        }
        shared_->wake();
        std::unique_lock lock(shared_->mutex);
        // A thread still inside a name lookup finishes on its own; what it uses it shares.
        if (shared_->changed.wait_for(lock, kJoinWait, [this] { return shared_->finished; })) {
            lock.unlock();
            thread_.join();
        } else {
            thread_.detach();
        }
    }
    MosquittoSession(const MosquittoSession&) = delete;
    MosquittoSession& operator=(const MosquittoSession&) = delete;

    void wake() override { shared_->wake(); }
    SessionStatus status() const override {
        std::lock_guard lock(shared_->statusMutex);
        return shared_->status;
    }

  private:
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace

std::chrono::milliseconds retryDelay(const SessionOptions& options, int attempt, double jitter) {
    const auto longest = options.longestRetry.count();
    long long delay = options.firstRetry.count();
    for (int i = 0; i < attempt && delay < longest; ++i) delay *= 2;
    delay = std::min<long long>(delay, longest);
    return Ms(delay / 2 + static_cast<long long>(static_cast<double>(delay / 2) * jitter));
}

std::unique_ptr<BrokerSession> makeMosquittoSession(const MqttSettings& settings,
                                                    std::shared_ptr<Outbox> outbox,
                                                    SessionOptions options) {
    return std::make_unique<MosquittoSession>(settings, std::move(outbox), std::move(options));
}

SessionFactory mosquittoSessions(SessionOptions options) {
    return [options](const MqttSettings& settings, std::shared_ptr<Outbox> outbox) {
        return makeMosquittoSession(settings, std::move(outbox), options);
    };
}

}  // namespace zeadc
