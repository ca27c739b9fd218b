/*
 * Compares each tick's samples with the state kept from the tick before and words the differences
 * as journal events. The three public methods keep separate state, so none depends on another
 * having run, but each needs its samples in time order because a call overwrites what the next one
 * is compared with. The helpers in the unnamed namespace only build events. Their opening phrases
 * must agree with the kWords table in JournalEvent.cpp, by which a line read back gets its kind.
 */
#include "journal/EventRules.h"

#include "platform/Conversions.h"

namespace zeadc {

namespace {

using State = BandSample::State;

// The index k counts from 0 and the journal from 1, so k = 2 gives "Канал 3: ".
std::string channelWords(int k) {
    return "Канал " + std::to_string(k + 1) + ": ";
}

JournalEvent bandLeft(const DateTime& now, int k, const BandSample& s) {
    const bool below = s.state == State::Below;
    return JournalEvent{now, below ? EventKind::BandBelow : EventKind::BandAbove, k + 1,
                        channelWords(k) + (below ? "ниже MIN " + s.min : "выше MAX " + s.max) +
                            ", значение " + floatToStr(s.value)};
}

JournalEvent bandBack(const DateTime& now, int k, State was, std::int64_t ms, long double extreme) {
    return JournalEvent{now, EventKind::BandBack, k + 1,
                        channelWords(k) + "снова в норме после " +
                            (was == State::Below ? "«ниже MIN»" : "«выше MAX»") +
                            ", длительность " + durationText(ms) + ", крайнее значение " +
                            floatToStr(extreme)};
}

// Sources past the channels are numbered from F1 again: with five channels, 7 becomes "F2".
std::string sourceWords(int source) {
    if (source >= 1 && source <= kJournalChannels) return "канал " + std::to_string(source);
    return "F" + std::to_string(source - kJournalChannels);
}

JournalEvent outputSwitched(const DateTime& now, int k, const OutputSample& s) {
    const std::string output = "Выход " + std::to_string(k + 1);
    // Only a channel source is put in the event; F sources and source 0 leave 0. On reading back,
    // channelOfSource gets the same number from the text, so the wording "источник канал N" must
    // stay in step with it.
    const int channel = s.source >= 1 && s.source <= kJournalChannels ? s.source : 0;
    // Source 0 has no value or level to quote, so this text ends early.
    if (!s.on && s.source == 0)
        return JournalEvent{now, EventKind::OutputOff, 0, output + " выключен: источник 0"};
    const std::string source = sourceWords(s.source) + ", значение " +
                               floatToStr(static_cast<long double>(s.value)) + ", уровень ";
    return s.on ? JournalEvent{now, EventKind::OutputOn, channel,
                               output + " включён: источник " + source + "сраб. " + s.onLevel}
                : JournalEvent{now, EventKind::OutputOff, channel,
                               output + " выключен: источник " + source + "откл. " + s.offLevel};
}

}  // namespace

std::vector<JournalEvent> EventRules::bands(const DateTime& now,
                                            const std::array<BandSample, kJournalChannels>& seen) {
    std::vector<JournalEvent> out;
    const std::int64_t ms = msOf(now);
    for (int k = 0; k < kJournalChannels; ++k) {
        const BandSample& s = seen[static_cast<std::size_t>(k)];
        Band& b = bands_[static_cast<std::size_t>(k)];
        if (s.state == b.state) {
            // The extreme of a spell out of band: the lowest below MIN, the highest above MAX.
            if (b.state == State::Below && s.value < b.extreme) b.extreme = s.value;
            if (b.state == State::Above && s.value > b.extreme) b.extreme = s.value;
            continue;
        }
        // A jump straight from Below to Above gives two events in one tick: the old spell is
        // closed with its duration and extreme, then the new one is opened. Closing must come
        // first, while b still holds the old spell.
        if (b.state != State::Normal)
            out.push_back(bandBack(now, k, b.state, ms - b.sinceMs, b.extreme));
        if (s.state != State::Normal) out.push_back(bandLeft(now, k, s));
        // The first value of a spell seeds its extreme: with MIN 10 and values 9, 7, 8 the return
        // event reports 7.
        b = Band{s.state, ms, s.value};
    }
    return out;
}

std::vector<JournalEvent> EventRules::outputs(
    const DateTime& now, const std::array<OutputSample, kJournalOutputs>& seen) {
    std::vector<JournalEvent> out;
    for (int k = 0; k < kJournalOutputs; ++k) {
        const OutputSample& s = seen[static_cast<std::size_t>(k)];
        // Outputs are taken as off before the first tick, so one already on then is reported as
        // switched on.
        bool& was = outputs_[static_cast<std::size_t>(k)];
        if (s.on == was) continue;
        was = s.on;
        out.push_back(outputSwitched(now, k, s));
    }
    return out;
}

// Returns at most one event per call. A changed reply count is handled first and ends the call, so
// a reply in the same tick as a stop closes the alarm as LinkBack, not LinkWaitEnded.
std::vector<JournalEvent> EventRules::link(const DateTime& now, const LinkSample& seen) {
    std::vector<JournalEvent> out;
    const std::int64_t ms = msOf(now);
    Link& l = link_;
    if (seen.measuring && !l.measuring) {
        // The silence is counted from the start of measuring.
        l.lastReplyMs = ms;
        // Replies counted before the start must not pass for an answer, so the comparison below
        // finds no change in this tick.
        l.replies = seen.replies;
    }
    l.measuring = seen.measuring;
    // During an alarm an empty port does not replace the known name, so the LinkBack text can
    // still give it.
    if (!seen.port.empty() || !l.alarm) l.port = seen.port;
    if (seen.replies != l.replies) {
        l.replies = seen.replies;
        if (l.alarm) {
            out.push_back(JournalEvent{now, EventKind::LinkBack, 0,
                                       "Связь с АЦП восстановлена: порт " + l.port +
                                           ", без связи " + durationText(ms - l.lastReplyMs)});
            l.alarm = false;
        }
        // Moved only after the event above is built, since its duration runs from the previous
        // reply.
        l.lastReplyMs = ms;
        return out;
    }
    // Stopping also clears the alarm, so the next start begins without one.
    if (l.alarm && !seen.measuring) {
        out.push_back(JournalEvent{now, EventKind::LinkWaitEnded, 0,
                                   "Ожидание ответа АЦП прекращено: измерение остановлено, без "
                                   "связи " +
                                       durationText(ms - l.lastReplyMs)});
        l.alarm = false;
    } else if (!l.alarm && seen.measuring && ms - l.lastReplyMs > seen.limitMs) {
        // The limit itself is still allowed: with 2000 ms, silence of 2000 raises nothing and 2001
        // does. The alarm flag then keeps later ticks from repeating the event.
        out.push_back(JournalEvent{now, EventKind::LinkLost, 0,
                                   "Нет связи с АЦП: порт " + l.port + ", нет ответа дольше " +
                                       floatToStr(static_cast<long double>(seen.limitMs) / 1000) +
                                       " с"});
        l.alarm = true;
    }
    return out;
}

}  // namespace zeadc
