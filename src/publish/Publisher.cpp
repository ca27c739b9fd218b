/*
 * Carries rows, meta and alarms from the GUI thread to a broker session through an outbox both
 * share. The publisher puts an entry in first and wakes the session after, so the session finds it
 * there. Each outbox call holds the mutex from start to end. With no session, rows and alarms are
 * discarded, but the latest meta is remembered for the next start.
 */
#include "publish/Publisher.h"

#include <algorithm>

namespace zeadc {

void Outbox::push(Outgoing entry) {
    std::lock_guard lock(mutex_);
    spool_.push(std::move(entry));
}

void Outbox::setMeta(std::string json) {
    std::lock_guard lock(mutex_);
    meta_ = std::move(json);
    metaChanged_ = true;
}

std::vector<Outgoing> Outbox::take(std::size_t max, bool* emptied) {
    std::lock_guard lock(mutex_);
    std::vector<Outgoing> taken;
    while (taken.size() < max) {
        auto e = spool_.take();
        if (!e) break;
        taken.push_back(std::move(*e));
    }
    // Read under the same lock as the taking, so it is true of that moment; a push may follow as
    // soon as the lock is released.
    if (emptied) *emptied = spool_.empty();
    return taken;
}

void Outbox::giveBack(std::vector<Outgoing> entries) {
    std::lock_guard lock(mutex_);
    spool_.pushFront(std::move(entries));
}

std::optional<std::string> Outbox::takeMeta(bool always) {
    std::lock_guard lock(mutex_);
    // An empty text means no meta was set yet, and then even a call with always gets nothing. The
    // text itself stays after it is taken, so that a new connection can ask for it again.
    if (meta_.empty() || (!metaChanged_ && !always)) return std::nullopt;
    metaChanged_ = false;
    return meta_;
}

std::size_t Outbox::waiting() const {
    std::lock_guard lock(mutex_);
    return spool_.size();
}

std::uint64_t Outbox::dropped() const {
    std::lock_guard lock(mutex_);
    return spool_.dropped();
}

std::size_t Outbox::bound() const {
    std::lock_guard lock(mutex_);
    return spool_.bound();
}

std::uint64_t Outbox::leftSeq() const {
    std::lock_guard lock(mutex_);
    return spool_.leftSeq();
}

std::string Outbox::diskError() const {
    std::lock_guard lock(mutex_);
    return spool_.diskError();
}

std::string statusLine(const PublishStatus& s) {
    const std::string queue = queueText(s);
    return connectionText(s) + (queue.empty() ? "" : "; " + queue);
}

std::string queueText(const PublishStatus& s) {
    std::string text;
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (s.waiting > 0)
        add("ждут отправки: " + std::to_string(s.waiting) + " из " + std::to_string(s.bound));
    if (s.dropped > 0) add("потеряно: " + std::to_string(s.dropped));
    if (!s.diskError.empty()) add(s.diskError);
    return text;
}

std::string connectionText(const PublishStatus& s) {
    if (!s.on) return "Публикация выключена";
    // No failure yet means the first attempt is still running; the reason is shown only once one
    // has failed.
    std::string line = s.session.connected ? "Подключено к " + s.host + ":" + std::to_string(s.port)
                       : s.session.failure == BrokerFailure::None
                           ? "Подключение к " + s.host + ":" + std::to_string(s.port) + "…"
                           : "Нет связи с брокером: " + s.session.reason;
    if (!s.session.connected && s.session.failures > 1)
        line += " (неудач: " + std::to_string(s.session.failures) + ")";
    return line;
}

Publisher::Publisher(Spool::Options spool, SessionFactory factory)
    : spoolOptions_(std::move(spool)), factory_(std::move(factory)) {}

Publisher::~Publisher() {
    // The session goes before the publisher's hold on the outbox. The spool writes its entries to
    // disk when the last holder lets go.
    session_.reset();
}

void Publisher::apply(const MqttSettings& settings) {
    // Equal settings keep a running connection; without a session the same settings go on and may
    // start one.
    if (session_ && settings == settings_) return;
    session_.reset();
    settings_ = settings;
    // The outbox stays while publishing is off: a session's thread left in a name lookup
    // may still hold it, and a second spool would share its files on disk.
    if (!settings.enabled) return;
    // What waited for the old broker goes to the new one.
    if (!outbox_) outbox_ = std::make_shared<Outbox>(spoolOptions_);
    // Rows a run before left go first: the new ones are numbered after them, so a
    // subscriber does not take them for duplicates.
    seq_ = std::max(seq_, outbox_->leftSeq());
    if (!meta_.empty()) outbox_->setMeta(meta_);
    session_ = factory_(settings, outbox_);
}

void Publisher::publishRow(const Stamp& when, const RowValues& row) {
    if (!session_) return;
    Outgoing e;
    e.leaf = "row";
    // Counting starts at 1, which leaves 0 for entries without a number, such as alarms.
    e.seq = ++seq_;
    e.payload = rowJson(isoTime(when), e.seq, row);
    for (std::size_t i = 0; i < e.plain.size(); ++i) e.plain[i] = jsonNumber(row.readings[i]);
    outbox_->push(std::move(e));
    session_->wake();
}

void Publisher::publishMeta(const MetaInfo& meta) {
    std::string json = metaJson(meta);
    if (json == meta_) return;
    // Kept even while publishing is off: apply hands it to the outbox when a session starts.
    meta_ = std::move(json);
    if (!session_) return;
    outbox_->setMeta(meta_);
    session_->wake();
}

void Publisher::publishAlarm(std::string json) {
    if (!session_) return;
    Outgoing e;
    e.leaf = "alarm";
    e.payload = std::move(json);
    outbox_->push(std::move(e));
    session_->wake();
}

PublishStatus Publisher::status() const {
    PublishStatus s;
    s.on = session_ != nullptr;
    s.host = settings_.host;
    s.port = settings_.port;
    if (!session_) return s;
    s.session = session_->status();
    // Each figure takes the lock on its own, so together they may describe slightly different
    // moments.
    s.waiting = outbox_->waiting();
    s.bound = outbox_->bound();
    s.dropped = outbox_->dropped();
    s.diskError = outbox_->diskError();
    return s;
}

}  // namespace zeadc
