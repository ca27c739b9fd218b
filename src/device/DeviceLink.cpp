#include "device/DeviceLink.h"

#include <algorithm>
#include <utility>

#include "platform/Errors.h"

namespace zeadc {

namespace {
constexpr int kTimeoutAllowanceMs = 250;
// Six output commands may be queued in front of a request; then the request and its reply.
constexpr int kTimeoutLineBytes = 12;
constexpr int kBitsPerByte = 10;
// A reply in pieces ends after this many byte times without a byte, and not sooner than
// the floor: adapters and the operating system deliver pieces a millisecond or two apart.
constexpr int kQuietLineBytes = 4;
constexpr int kQuietFloorMs = 5;
// After a reply in pieces, this many replies in a row must come whole before a reply in
// one read is taken at once again.
constexpr int kSplitLineMemory = 16;
constexpr int kSplitLineQuietFactor = 2;

bool awaitsChannel(int pollIndex) {
    return pollIndex >= 1 && pollIndex <= kChannels;
}

int baudOf(int baudIndex) {
    return baudIndex >= 0 && baudIndex < 15 ? kBaudRates[baudIndex] : kBaudRates[kDefaultBaudIndex];
}
}  // namespace

int replyTimeoutMs(int baudIndex) {
    const int baud = baudOf(baudIndex);
    const int lineMs = (kTimeoutLineBytes * kBitsPerByte * 1000 + baud - 1) / baud;
    return kTimeoutAllowanceMs + lineMs;
}

int quietGapMs(int baudIndex) {
    const int baud = baudOf(baudIndex);
    const int lineMs = (kQuietLineBytes * kBitsPerByte * 1000 + baud - 1) / baud;
    return std::max(kQuietFloorMs, lineMs);
}

DeviceLink::DeviceLink(MeasurementState& state, SerialPort& port, TimerEngine& engine,
                       std::function<bool()> measuring, StatusSeen statusSeen)
    : state_(state),
      port_(port),
      measuring_(std::move(measuring)),
      replyTimer_(engine, "ReplyTimer", replyTimeoutMs(kDefaultBaudIndex), false),
      quietTimer_(engine, "QuietTimer", quietGapMs(kDefaultBaudIndex), false) {
    replyTimer_.onTimer = [this] { replyTimedOut(); };
    quietTimer_.onTimer = [this] { lineQuiet(); };
    if (statusSeen)
        statusSeen_ = subscribeStatus([this, seen = std::move(statusSeen)] { seen(status_); });
}

void DeviceLink::setStatus(const std::string& text) {
    status_ = text;
    statusChanged_.notify();
}

void DeviceLink::Button1Click() {
    settling_ = false;
    if (!port_.isOpen()) return;
    if (state_.PollIndex == kChannels) state_.PollIndex = 0;
    if (state_.PollIndex >= 0 && state_.PollIndex < kChannels) writeRequest(state_.PollIndex + 1);
    ++state_.PollIndex;
}

void DeviceLink::SerialPort1RxChar(int count) {
    // While not measuring the bytes stay in the port's buffer for the next accepted event.
    if (!measuring_()) return;
    try {
        const std::string piece = port_.read(count);
        if (piece.empty()) return;
        reply_ += piece;
        ++replyPieces_;
        // A reply split over several events is joined before it counts. While its bytes
        // come the reply time runs from the newest one, so a slow line is not asked again
        // in the middle of a reply.
        if (reply_.size() < 2) {
            armReplyTimer();
            return;
        }
        if (replyPieces_ == 1 && splitLineReplies_ == 0) {
            replyComplete();
            return;
        }
        // Pieces: a stray byte may have come in front and the reply's own last byte may
        // still be on its way. Its end is the line falling quiet; the last two bytes count.
        // On a line that splits replies, one read may also join the late tail of the last
        // reply to the head of this one, so every reply waits for quiet there.
        // There a late last byte is what misframes, so the wait is longer.
        // The reply is in: from here the quiet wait alone ends it. A resend now would
        // throw the complete reply away.
        replyTimer_.setEnabled(false);
        const int gap = quietGapMs(port_.baudIndex());
        quietTimer_.setEnabled(false);
        quietTimer_.setInterval(splitLineReplies_ > 0 ? kSplitLineQuietFactor * gap : gap);
        quietTimer_.setEnabled(true);
    } catch (const SerialError&) {
        // The chain ends here; only Start sends a request again.
        stopTimers();
        throw;
    }
}

void DeviceLink::lineQuiet() {
    quietTimer_.setEnabled(false);
    if (!port_.isOpen() || !measuring_() || reply_.size() < 2) return;
    try {
        replyComplete();
    } catch (const SerialError&) {
        stopTimers();
        throw;
    }
}

void DeviceLink::replyComplete() {
    quietTimer_.setEnabled(false);
    if (replyPieces_ > 1)
        splitLineReplies_ = kSplitLineMemory;
    else if (splitLineReplies_ > 0)
        --splitLineReplies_;
    fileReply();
    if (lateReplies_ > 0) {
        // The request was sent twice: wait for the twin reply (filed under the same
        // channel) so that it cannot be taken for the next channel's.
        --lateReplies_;
        settling_ = true;
        armReplyTimer();
        return;
    }
    Button1Click();
}

void DeviceLink::fileReply() {
    const std::size_t n = reply_.size();
    replyHi_ = static_cast<unsigned char>(reply_[n - 2]) * 256;
    replyLo_ = static_cast<unsigned char>(reply_[n - 1]);
    reply_.clear();
    replyPieces_ = 0;
    ++repliesFiled_;
    state_.LastCount = replyHi_ + replyLo_;
    if (awaitsChannel(state_.PollIndex))
        state_.RawCount[static_cast<std::size_t>(state_.PollIndex - 1)] = state_.LastCount;
    setStatus(kStatusExchanging);
}

void DeviceLink::writeRequest(int channel) {
    // What came while no reply was awaited belongs to no request: the reply is taken only
    // from the bytes that arrive after its own request.
    port_.discardInput();
    reply_.clear();
    replyPieces_ = 0;
    quietTimer_.setEnabled(false);
    const char request = static_cast<char>('0' + channel);
    port_.write(std::string_view(&request, 1));
    armReplyTimer();
}

void DeviceLink::armReplyTimer() {
    replyTimer_.setEnabled(false);
    replyTimer_.setInterval(replyTimeoutMs(port_.baudIndex()));
    replyTimer_.setEnabled(true);
}

void DeviceLink::stopTimers() {
    replyTimer_.setEnabled(false);
    quietTimer_.setEnabled(false);
}

void DeviceLink::replyTimedOut() {
    if (!port_.isOpen() || !measuring_() || !awaitsChannel(state_.PollIndex)) {
        stopTimers();
        settling_ = false;
        return;
    }
    if (settling_) {
        // The twin of a resent request never came: carry on with the next channel.
        lateReplies_ = 0;
        Button1Click();
        return;
    }
    // The unanswered request may still be answered late, besides the one sent now.
    lateReplies_ = 1;
    setStatus(kStatusNoLink);
    try {
        writeRequest(state_.PollIndex);
    } catch (const SerialError&) {
        stopTimers();
        throw;
    }
}

void DeviceLink::klu4i() {
    if (!port_.isOpen()) return;
    for (int k = 0; k < kOutputs; ++k) {
        const char letter = static_cast<char>((state_.OutputOn[k] == 1 ? 'A' : 'a') + k);
        port_.write(std::string_view(&letter, 1));
    }
}

void DeviceLink::allOff() {
    if (!port_.isOpen()) return;
    for (int k = 0; k < kOutputs; ++k) {
        const char letter = static_cast<char>('a' + k);
        port_.write(std::string_view(&letter, 1));
    }
}

void DeviceLink::modemLineChanged(bool on) {
    setStatus(on ? kStatusDeviceOn : kStatusNoLink);
}

}  // namespace zeadc
