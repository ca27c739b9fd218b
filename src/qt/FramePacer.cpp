#include "qt/FramePacer.h"

#include <algorithm>

namespace zeadc {

FramePacer::FramePacer() {
    clock_.start();
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, [this] { runFrame(); });
    nextClient_.setSingleShot(true);
    nextClient_.setInterval(0);
    connect(&nextClient_, &QTimer::timeout, this, [this] { runNextClient(); });
}

FramePacer::~FramePacer() = default;

std::unique_ptr<FramePacer::Client> FramePacer::join(std::function<void()> onFrame, int minGapMs,
                                                     const QWidget* view) {
    std::unique_ptr<Client> client(new Client(*this, std::move(onFrame), minGapMs, view));
    clients_.push_back(client.get());
    return client;
}

FramePacer::Client::~Client() {
    for (auto* list : {&pacer_.clients_, &pacer_.frame_})
        list->erase(std::remove(list->begin(), list->end(), this), list->end());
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
    // A frame not yet through waits for its last clients.
    if (!frame_.empty()) return;
    frameAt_ = now();
    for (Client* c : clients_)
        if (c->requested_ && due(*c, frameAt_)) frame_.push_back(c);
    runNextClient();
}

void FramePacer::runNextClient() {
    // Clients that left or whose work was done meanwhile are passed over.
    const auto dropDone = [this] {
        while (!frame_.empty() && !frame_.front()->requested_) frame_.erase(frame_.begin());
    };
    dropDone();
    if (!frame_.empty()) {
        const Client* first = frame_.front();
        const QWidget* window = first->window();
        std::vector<Client*> pass;
        for (Client* c : frame_)
            if (c == first || (window && c->window() == window)) pass.push_back(c);
        for (Client* c : pass) {
            // Frame work may take a client away (a view closed by it) or do another's work.
            const auto at = std::find(frame_.begin(), frame_.end(), c);
            if (at == frame_.end()) continue;
            frame_.erase(at);
            if (!c->requested_) continue;
            c->requested_ = false;
            c->lastRun_ = frameAt_;
            c->onFrame_();
        }
        dropDone();
    }
    if (!frame_.empty()) {
        nextClient_.start();
        return;
    }
    frameAt_ = -1;
    const bool waiting = std::any_of(clients_.begin(), clients_.end(),
                                     [](const Client* c) { return c->requested_; });
    if (!waiting) timer_.stop();
}

}  // namespace zeadc
