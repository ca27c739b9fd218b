#include "device/DeviceLink.h"

#include <utility>

#include "platform/Errors.h"

namespace zeadc {

namespace {
constexpr int kTimeoutAllowanceMs = 250;
// Six output commands may be queued in front of a request; then the request and its reply.
constexpr int kTimeoutLineBytes = 12;
constexpr int kBitsPerByte = 10;

bool awaitsChannel(int pollIndex) {
    return pollIndex >= 1 && pollIndex <= kChannels;
}
}  // namespace

int replyTimeoutMs(int baudIndex) {
    const int baud =
        baudIndex >= 0 && baudIndex < 15 ? kBaudRates[baudIndex] : kBaudRates[kDefaultBaudIndex];
    const int lineMs = (kTimeoutLineBytes * kBitsPerByte * 1000 + baud - 1) / baud;
    return kTimeoutAllowanceMs + lineMs;
}

DeviceLink::DeviceLink(MeasurementState& state, SerialPort& port, TimerEngine& engine,
                       std::function<bool()> measuring, StatusSetter setStatus)
    : state_(state),
      port_(port),
      measuring_(std::move(measuring)),
      setStatus_(std::move(setStatus)),
      replyTimer_(engine, "ReplyTimer", replyTimeoutMs(kDefaultBaudIndex), false) {
    replyTimer_.onTimer = [this] { replyTimedOut(); };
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
        partial_ += port_.read(count);
        // A reply split over several events is joined before it counts.
        if (partial_.size() < 2) return;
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
    } catch (const SerialError&) {
        // The chain ends here; only Start sends a request again.
        replyTimer_.setEnabled(false);
        throw;
    }
}

void DeviceLink::fileReply() {
    const std::size_t n = partial_.size();
    replyHi_ = static_cast<unsigned char>(partial_[n - 2]) * 256;
    replyLo_ = static_cast<unsigned char>(partial_[n - 1]);
    partial_.clear();
    state_.LastCount = replyHi_ + replyLo_;
    if (awaitsChannel(state_.PollIndex))
        state_.RawCount[static_cast<std::size_t>(state_.PollIndex - 1)] = state_.LastCount;
    setStatus_(kStatusExchanging);
}

void DeviceLink::writeRequest(int channel) {
    port_.write(std::string(1, static_cast<char>('0' + channel)));
    armReplyTimer();
}

void DeviceLink::armReplyTimer() {
    replyTimer_.setEnabled(false);
    replyTimer_.setInterval(replyTimeoutMs(port_.baudIndex()));
    replyTimer_.setEnabled(true);
}

void DeviceLink::replyTimedOut() {
    if (!port_.isOpen() || !measuring_() || !awaitsChannel(state_.PollIndex)) {
        replyTimer_.setEnabled(false);
        settling_ = false;
        return;
    }
    if (settling_) {
        // The twin of a resent request never came: carry on with the next channel.
        lateReplies_ = 0;
        Button1Click();
        return;
    }
    partial_.clear();
    // The unanswered request may still be answered late, besides the one sent now.
    lateReplies_ = 1;
    setStatus_(kStatusNoLink);
    try {
        writeRequest(state_.PollIndex);
    } catch (const SerialError&) {
        replyTimer_.setEnabled(false);
        throw;
    }
}

void DeviceLink::klu4i() {
    if (!port_.isOpen()) return;
    for (int k = 0; k < kOutputs; ++k) {
        const char letter = static_cast<char>((state_.OutputOn[k] == 1 ? 'A' : 'a') + k);
        port_.write(std::string(1, letter));
    }
}

void DeviceLink::allOff() {
    if (!port_.isOpen()) return;
    for (int k = 0; k < kOutputs; ++k) port_.write(std::string(1, static_cast<char>('a' + k)));
}

void DeviceLink::modemLineChanged(bool on) {
    setStatus_(on ? kStatusDeviceOn : kStatusNoLink);
}

}  // namespace zeadc
