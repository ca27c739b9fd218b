#pragma once

// The publishing's side on the GUI thread: rows and events go into the outbox, which a
// broker session drains from a thread of its own. Nothing here waits on the network.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "publish/MqttSettings.h"
#include "publish/Payloads.h"
#include "publish/Spool.h"

namespace zeadc {

// What waits for the broker, shared by the GUI thread and the session's thread.
class Outbox {
  public:
    explicit Outbox(Spool::Options options) : spool_(std::move(options)) {}

    void push(Outgoing entry);
    void setMeta(std::string json);
    // Up to max of the oldest entries; emptied tells whether they were the last.
    std::vector<Outgoing> take(std::size_t max, bool* emptied = nullptr);
    // Entries taken and not delivered, back at the front in their order.
    void giveBack(std::vector<Outgoing> entries);
    // The meta payload when it changed since the last call, or always when asked.
    std::optional<std::string> takeMeta(bool always);

    std::size_t waiting() const;
    std::uint64_t dropped() const;
    std::size_t bound() const;
    std::string diskError() const;
    std::uint64_t leftSeq() const;

  private:
    mutable std::mutex mutex_;
    Spool spool_;
    std::string meta_;
    bool metaChanged_ = false;
};

enum class BrokerFailure { None, Unresolved, Refused, Auth, Tls, Files, Lost };

struct SessionStatus {
    bool connected = false;
    BrokerFailure failure = BrokerFailure::None;
    std::string reason;          // of the last failure, Russian
    std::uint64_t failures = 0;  // counted since the session began
    std::uint64_t attempts = 0;  // connections tried
    std::uint64_t sent = 0;      // rows and events the broker took
};

// The network side: connects, keeps the connection, drains the outbox.
class BrokerSession {
  public:
    virtual ~BrokerSession() = default;
    // Something new waits in the outbox; called from the GUI thread, returns at once.
    virtual void wake() = 0;
    virtual SessionStatus status() const = 0;
};
using SessionFactory =
    std::function<std::unique_ptr<BrokerSession>(const MqttSettings&, std::shared_ptr<Outbox>)>;

struct PublishStatus {
    bool on = false;
    std::string host;
    int port = 0;
    SessionStatus session;
    std::size_t waiting = 0, bound = 0;
    std::uint64_t dropped = 0;
    std::string diskError;
};
// The status line: "Подключено к host:port", "Нет связи с брокером: …", rows waiting and
// rows dropped; the window shows its two parts on a line each.
std::string statusLine(const PublishStatus& status);
std::string connectionText(const PublishStatus& status);
std::string queueText(const PublishStatus& status);

class Publisher {
  public:
    Publisher(Spool::Options spool, SessionFactory factory);
    ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // Starts, restarts or stops the session as the settings say.
    void apply(const MqttSettings& settings);
    bool on() const { return session_ != nullptr; }
    const MqttSettings& settings() const { return settings_; }

    // A row of readings at a moment; its sequence number is the next one.
    void publishRow(const Stamp& when, const RowValues& row);
    // Sent when it differs from what was sent last (and at every connection).
    void publishMeta(const MetaInfo& meta);
    void publishAlarm(std::string json);

    PublishStatus status() const;
    std::uint64_t lastSeq() const { return seq_; }

  private:
    Spool::Options spoolOptions_;
    SessionFactory factory_;
    MqttSettings settings_;
    std::shared_ptr<Outbox> outbox_;
    std::unique_ptr<BrokerSession> session_;
    std::string meta_;
    std::uint64_t seq_ = 0;
};

}  // namespace zeadc
