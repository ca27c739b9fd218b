#pragma once

// The request-reply poll loop, the output commands and the modem-line status of the
// converter on the serial line. The main window's handlers of the same names call in here.

#include <cstdint>
#include <functional>
#include <string>

#include "core/MeasurementState.h"
#include "platform/Observers.h"
#include "platform/SerialPort.h"
#include "platform/Timer.h"

namespace zeadc {

// LinkStatus texts.
inline constexpr const char* kStatusExchanging = "Идёт обмен";
inline constexpr const char* kStatusPortOn = "Порт включен";
inline constexpr const char* kStatusDeviceOn = "АЦП включен";
inline constexpr const char* kStatusNoLink = "Нет связи";
inline constexpr const char* kStatusEmulation = "Эмуляция";

// Time allowed for a complete reply at a baud index (0..14; outside that, 9600): a fixed
// allowance for the adapter, the device and a busy GUI thread, plus the line time of a
// request queued behind six output commands and its two-byte reply, with room to spare.
int replyTimeoutMs(int baudIndex);
// Quiet time on the line that ends a reply which came in pieces: longer than the gaps
// inside one reply, a few byte times at the line rate and never under a few milliseconds.
int quietGapMs(int baudIndex);

class DeviceLink {
  public:
    using StatusSeen = std::function<void(const std::string&)>;

    // measuring: true while the measurement timer (Timer1) runs. statusSeen, when given,
    // sees every status write, as a subscriber does.
    DeviceLink(MeasurementState& state, SerialPort& port, TimerEngine& engine,
               std::function<bool()> measuring, StatusSeen statusSeen = {});
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Sends the next channel request ("1".."5") and advances PollIndex.
    void Button1Click();
    // The receive handler: count bytes are waiting.
    void SerialPort1RxChar(int count);
    // Sends the six output commands from OutputOn.
    void klu4i();
    // Sends "a".."f" when the port is open; OutputOn stays as it is.
    void allOff();
    void SerialPort1CTSChange(bool on) { modemLineChanged(on); }
    void SerialPort1DSRChange(bool on) { modemLineChanged(on); }
    void SerialPort1RLSDChange(bool on) { modemLineChanged(on); }

    // LinkStatus, the link's status line: the COM-port window's field and the main window's
    // status bar show it. Every write is told to the subscribers, a repeated text too.
    const std::string& status() const { return status_; }
    void setStatus(const std::string& text);
    [[nodiscard]] Subscription subscribeStatus(ObserverList::Observer observer) {
        return statusChanged_.add(std::move(observer));
    }

    // Replies filed since the link was made, for measuring.
    std::uint64_t repliesFiled() const { return repliesFiled_; }
    int ReplyHi() const { return replyHi_; }
    int ReplyLo() const { return replyLo_; }
    // Bytes that came after the request and are not filed yet.
    const std::string& partialReply() const { return reply_; }
    // Runs the reply time-out: armed after every request and again at each piece of a reply
    // still short of two bytes, stopped while the quiet wait ends a reply, idle once it
    // finds nothing to await.
    Timer& ReplyTimer() { return replyTimer_; }
    // Ends a reply that came in pieces once the line has been quiet for quietGapMs.
    Timer& QuietTimer() { return quietTimer_; }

  private:
    void replyComplete();
    void fileReply();
    void writeRequest(int channel);
    void armReplyTimer();
    void replyTimedOut();
    void lineQuiet();
    void stopTimers();
    void modemLineChanged(bool on);

    MeasurementState& state_;
    SerialPort& port_;
    std::function<bool()> measuring_;
    std::string status_;
    ObserverList statusChanged_;
    Subscription statusSeen_;
    Timer replyTimer_;
    Timer quietTimer_;
    // Replies still expected for a request that was sent again after a time-out.
    int lateReplies_ = 0;
    // Waiting for the twin reply of a resent request before the next request goes out.
    bool settling_ = false;
    int replyHi_ = 0;
    int replyLo_ = 0;
    // The bytes received since the request went out, and in how many receive events.
    std::string reply_;
    int replyPieces_ = 0;
    // Replies still to wait out since one came in pieces.
    int splitLineReplies_ = 0;
    std::uint64_t repliesFiled_ = 0;
};

}  // namespace zeadc
