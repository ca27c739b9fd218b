#pragma once

// The link alarm, run by the alarm tick after the band check: while the program measures
// from the converter, no reply for longer than the limit of the alarm window is an alarm
// of its own. The journal notes it and publishes it (the main window shows its mark), and
// while it lasts every tick sounds a falling pair of tones, unlike any channel's, when the
// speaker of any channel is on. It ends when replies come again.

#include <functional>

#include "alarms/Unit8.h"
#include "device/DeviceLink.h"
#include "journal/EventJournal.h"
#include "platform/SerialPort.h"
#include "platform/Services.h"

namespace zeadc {

class LinkAlarm {
  public:
    // Above the channels' 100..1600 Hz, then an octave down.
    static constexpr int kHighToneHz = 2400;
    static constexpr int kLowToneHz = 1200;
    static constexpr int kToneMs = 40;

    struct Sources {
        // The measurement timer runs.
        std::function<bool()> measuring;
        // The port was lost and is being tried again.
        std::function<bool()> reconnecting;
        // The emulation runs: the port coming back does not resume measuring.
        std::function<bool()> emulating;
    };

    LinkAlarm(const TForm8& alarmWindow, const DeviceLink& link, const SerialPort& port,
              Speaker& speaker, EventJournal& journal, Sources sources)
        : window_(alarmWindow),
          link_(link),
          port_(port),
          speaker_(speaker),
          journal_(journal),
          sources_(std::move(sources)) {}

    void check();

  private:
    const TForm8& window_;
    const DeviceLink& link_;
    const SerialPort& port_;
    Speaker& speaker_;
    EventJournal& journal_;
    Sources sources_;
    // A port lost while measuring is still measuring as far as the alarm goes: measuring
    // resumes by itself when the port is back.
    bool measuring_ = false;
};

}  // namespace zeadc
