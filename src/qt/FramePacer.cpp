#include "qt/FramePacer.h"

#include <algorithm>

namespace zeadc {

FramePacer::FramePacer() {
    clock_.start();
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, [this] { runFrame(); });
}

FramePacer::~FramePacer() = default;

std::unique_ptr<FramePacer::Client> FramePacer::join(std::function<void()> onFrame, int minGapMs) {
    std::unique_ptr<Client> client(new Client(*this, std::move(onFrame), minGapMs));
    clients_.push_back(client.get());
    return client;
}

FramePacer::Client::~Client() {
    auto& all = pacer_.clients_;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void FramePacer::Client::request() {
    if (requested_) return;
    requested_ = true;
    pacer_.wake();
}

void FramePacer::wake() {
    // The first frame comes a frame after the first request, and frames go on while asked for.
    if (!timer_.isActive()) timer_.start();
}

void FramePacer::runFrame() {
    const qint64 at = now();
    std::vector<Client*> ready;
    for (Client* c : clients_)
        if (c->requested_ && due(*c, at)) ready.push_back(c);
    for (Client* c : ready) {
        // Frame work may take a client away (a view closed by it).
        if (std::find(clients_.begin(), clients_.end(), c) == clients_.end()) continue;
        c->requested_ = false;
        c->lastRun_ = at;
        c->onFrame_();
    }
    const bool waiting = std::any_of(clients_.begin(), clients_.end(),
                                     [](const Client* c) { return c->requested_; });
    if (!waiting) timer_.stop();
}

}  // namespace zeadc
