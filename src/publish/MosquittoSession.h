#pragma once

// The broker session on libmosquitto, in a thread of its own: name lookup, connecting,
// TLS, publishing and the waits between attempts all happen there, never on the GUI
// thread. A lost or refused connection is tried again after a back-off that doubles up to
// a minute, with jitter, so that benches that lost one broker do not return all at once.
// The last will is "offline" (retained); a clean close says so itself. The session
// subscribes to nothing.

#include <chrono>
#include <functional>
#include <memory>

#include "publish/Publisher.h"

namespace zeadc {

struct SessionOptions {
    std::chrono::milliseconds firstRetry{1000};
    std::chrono::milliseconds longestRetry{60000};
    // Rows handed to the broker and not yet acknowledged (QoS 1): the rest wait in the
    // spool, whose bound holds, and not in libmosquitto's queue, which has none.
    int window = 100;
    int keepAliveSeconds = 30;
    // The wait between attempts: returns false when the session is to end meanwhile.
    // Empty: the real clock. Tests pass virtual time.
    std::function<bool(std::chrono::milliseconds, const std::function<bool()>& stopping)> pause;
};

// The pause before attempt n (0 for the first retry): doubled each time up to the longest,
// then between half of that and all of it, by the jitter in [0, 1).
std::chrono::milliseconds retryDelay(const SessionOptions& options, int attempt, double jitter);

std::unique_ptr<BrokerSession> makeMosquittoSession(const MqttSettings& settings,
                                                    std::shared_ptr<Outbox> outbox,
                                                    SessionOptions options = {});
SessionFactory mosquittoSessions(SessionOptions options = {});

}  // namespace zeadc
