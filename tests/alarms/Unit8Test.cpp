/*
 * Checks the alarm window's constructor, its creation with and without a settings file, its pitch
 * handlers and its saving. Stored values travel from the file through a SettingsRecord into the
 * fields, and from a track bar on into state.AlarmTone; save() takes the field texts and switches
 * back into a record. The fixture's create() reads the file from the working folder, so a test has
 * to write the file, and set any colours or full-scale text it expects to see, before calling it.
 * The recording speaker shows which of these steps make a sound.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "AlarmFixture.h"
#include "settings/SettingsRecord.h"
#include "support/TempWorkDir.h"

namespace zeadc::test {
namespace {

// Settings bytes laid out by hand, so the window is checked against the file format
// itself and not only against the record codec.
class SettingsBytes {
  public:
    // The record starts full size and zeroed, so a field that a test does not set loads as 0 and
    // not as missing.
    SettingsBytes() : bytes_(kSettingsRecordSize, '\0') {}
    // Channels run from 1 to 5 and the arrays lie back to back: MIN of channel 5 takes bytes
    // 192..199 and MAX of channel 1 starts at 200, so channel 6 would overwrite the next array.
    SettingsBytes& alarmMin(int c, double v) { return putDouble(160 + 8 * (c - 1), v); }
    SettingsBytes& alarmMax(int c, double v) { return putDouble(200 + 8 * (c - 1), v); }
    SettingsBytes& speakerOn(int c, std::int32_t v) { return putInt(460 + 4 * (c - 1), v); }
    SettingsBytes& tonePosition(int c, std::int32_t v) { return putInt(480 + 4 * (c - 1), v); }
    void writeTo(const std::string& path) const {
        // Binary mode keeps the bytes as they are on every platform. The temporary stream closes
        // at the end of this statement, so the file is complete before create() reads it.
        std::ofstream(path, std::ios::binary).write(bytes_.data(), std::streamsize(bytes_.size()));
    }

  private:
    SettingsBytes& putDouble(int offset, double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Low byte first, whatever the byte order of the host: 1.5 has the bits 3FF8000000000000,
        // so the last two bytes become F8 and 3F and the rest 0.
        for (int i = 0; i < 8; ++i) bytes_[offset + i] = static_cast<char>(bits >> (8 * i));
        return *this;
    }
    SettingsBytes& putInt(int offset, std::int32_t v) {
        // Shifting the unsigned form keeps negative values well defined: -3 becomes FFFFFFFD and
        // is stored as FD FF FF FF.
        const auto bits = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<char>(bits >> (8 * i));
        return *this;
    }
    std::string bytes_;
};

class Unit8Test : public AlarmFixture {
  protected:
    // googletest builds a new fixture for each test, so a settings file written by one test is not
    // found by the next.
    TempWorkDir dir;
};

// create() is not called here, so the size, the captions and the controls must all come from the
// constructor.
TEST_F(Unit8Test, HasItsFixedSizeCaptionAndRows) {
    EXPECT_EQ(form.caption(), "Настройка сигнализации");
    EXPECT_EQ(form.width(), 322);
    EXPECT_EQ(form.height(), 260);
    EXPECT_EQ(form.minWidth(), 322);
    EXPECT_EQ(form.maxHeight(), 260);
    for (const char* name : {"Edit1", "Edit5", "Edit6", "Edit10", "CheckBox1", "CheckBox5",
                             "TrackBar1", "TrackBar5", "Button1"})
        EXPECT_NE(form.findControl(name), nullptr) << name;
    EXPECT_EQ(form.RowCaption[0].caption(), "Канал 1-й");
    EXPECT_EQ(form.RowCaption[4].caption(), "Канал 5-й");
    EXPECT_EQ(form.ToneBar[2].min(), 0);
    EXPECT_EQ(form.ToneBar[2].max(), 15);

    form.show();
    form.Button1.click();
    EXPECT_FALSE(form.visible());
}

TEST_F(Unit8Test, CreatesWithDefaultsWhenThereIsNoSettingsFile) {
    // Set before create(), because creation copies the full-scale text into the MAX fields and the
    // colours into the captions and the window.
    state.FullScaleEdit.setText("12");
    state.ChannelColor[3] = rgb(1, 2, 3);
    state.BackColor = rgb(4, 5, 6);
    create({1919, 1000});

    EXPECT_EQ(form.top(), 1000 - 260 - 60);
    // (1919 - 322) / 2 is 798.5; rounding half up would give 799.
    EXPECT_EQ(form.left(), 798);  // 798.5, halves to even
    EXPECT_EQ(form.RowCaption[3].fontColor(), rgb(1, 2, 3));
    EXPECT_EQ(form.RowCaption[1].fontColor(), clBlue);
    EXPECT_EQ(form.color(), rgb(4, 5, 6));
    for (int k = 0; k < kChannels; ++k) {
        EXPECT_EQ(form.MinEdit[k].text(), "0");
        EXPECT_EQ(form.MaxEdit[k].text(), "12");
        EXPECT_FALSE(form.SpeakerBox[k].checked());
        EXPECT_EQ(form.ToneBar[k].position(), 0);
        EXPECT_EQ(state.AlarmTone[k], 100);
    }
    EXPECT_TRUE(speaker.tones.empty());
}

TEST_F(Unit8Test, LoadsTheStoredBandsSwitchesAndPitches) {
    SettingsBytes()
        .alarmMin(1, 1.5)
        .alarmMax(1, 9.25)
        .alarmMin(2, -2)
        .alarmMax(2, 1e20)
        .alarmMin(5, 0.0001)
        .alarmMax(5, 1e-5)
        .speakerOn(2, 1)
        .tonePosition(2, 20)  // clamped to 15: 1600 Hz, test tone once
        .speakerOn(3, 2)
        .tonePosition(3, 5)  // only exactly 1 switches the speaker on
        .speakerOn(4, 1)     // position stays 0: no change, no tone
        .speakerOn(5, 1)
        .tonePosition(5, -3)  // clamped to 0: no change, no tone
        .writeTo(kSettingsFileName);
    // With no file this text would fill the MAX fields, so the "0" expected for channel 3 shows
    // that the record wins even where it holds zero.
    state.FullScaleEdit.setText("12");
    create();

    EXPECT_EQ(form.MinEdit[0].text(), "1,5");
    EXPECT_EQ(form.MaxEdit[0].text(), "9,25");
    EXPECT_EQ(form.MinEdit[1].text(), "-2");
    EXPECT_EQ(form.MaxEdit[1].text(), "1E20");
    EXPECT_EQ(form.MinEdit[2].text(), "0");
    EXPECT_EQ(form.MaxEdit[2].text(), "0");  // a stored record replaces the full-scale text
    EXPECT_EQ(form.MinEdit[4].text(), "0,0001");
    EXPECT_EQ(form.MaxEdit[4].text(), "1E-5");

    const bool on[] = {false, true, false, true, true};
    const int position[] = {0, 15, 5, 0, 0};
    // Channel 3 gets its 600 Hz from position 5 although its speaker stays off: the switch decides
    // about sound, not about the stored pitch.
    const int tone[] = {100, 1600, 600, 100, 100};
    for (int k = 0; k < kChannels; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(form.SpeakerBox[k].checked(), on[k]);
        EXPECT_EQ(form.ToneBar[k].position(), position[k]);
        EXPECT_EQ(state.AlarmTone[k], tone[k]);
    }
    // Channel 2 is heard because its switch is already on when its bar moves from 0 to 15; loading
    // the position before the switch would leave this list empty.
    EXPECT_EQ(speaker.tones, std::vector<Tone>(1, Tone{1600, 50}));
}

TEST_F(Unit8Test, TheTrackBarSetsThePitchAndSoundsItOnlyWithTheSpeakerOn) {
    create();
    form.ToneBar[0].setPosition(15);
    EXPECT_EQ(state.AlarmTone[0], 1600);
    form.ToneBar[0].setPosition(0);
    EXPECT_EQ(state.AlarmTone[0], 100);
    EXPECT_TRUE(speaker.tones.empty());

    form.SpeakerBox[3].setChecked(true);
    // Moving the bar runs the change handler and sounds 800 Hz once; the direct call below sounds
    // it again without any move, hence two equal tones.
    form.ToneBar[3].setPosition(7);
    EXPECT_EQ(state.AlarmTone[3], 800);
    form.TrackBar4Change();  // the handler itself, as the operator's event runs it
    EXPECT_EQ(speaker.tones, (std::vector<Tone>{{800, 50}, {800, 50}}));
    for (int k : {0, 1, 2, 4}) EXPECT_EQ(state.AlarmTone[k], 100);
}

// Text that does not parse is stored as 0 for MIN and 10 for MAX. That covers "abc", the empty
// text, "2.5" with its point, and "1E400", which is beyond the range of a double; "1E300" still
// fits. The monitor differs here, as it takes an empty MAX as 0.
TEST_F(Unit8Test, FillsItsFieldsOfTheRecordWithDefaultsForTextsThatAreNotNumbers) {
    create();
    setChannel(1, "0", "1,5", "abc", true, 3);
    setChannel(2, "0", "", "", false, 15);
    setChannel(3, "0", "-7", "1E300", false, 0);
    setChannel(4, "0", "1E400", "2.5", true, 0);

    SettingsRecord record;
    // The 7 is a value save() does not produce, so the zeros expected for channels 2, 3 and 5
    // prove that a switched-off speaker is written and not skipped.
    record.SpeakerOn.fill(7);
    form.save(record);
    EXPECT_EQ(record.AlarmBandMin, (std::array<double, 5>{1.5, 0, -7, 0, 0}));
    EXPECT_EQ(record.AlarmBandMax, (std::array<double, 5>{10, 10, 1e300, 10, 10}));
    EXPECT_EQ(record.SpeakerOn, (std::array<std::int32_t, 5>{1, 0, 0, 1, 0}));
    EXPECT_EQ(record.TonePosition, (std::array<std::int32_t, 5>{3, 15, 0, 0, 0}));
}

TEST_F(Unit8Test, WhatItStoresReadsBackTheSame) {
    create();
    setChannel(1, "0", "0,25", "7,125", true, 4);
    setChannel(5, "0", "-3", "4", false, 11);
    SettingsRecord record;
    form.save(record);
    writeSettingsFile(kSettingsFileName, record);

    // The second window needs its own state and speaker: the first speaker has already recorded
    // the 500 Hz test tone from setChannel, which would hide whether loading sounds one.
    WindowHarness other;
    MeasurementState& otherState = other.state;
    RecordingSpeaker& otherSpeaker = other.speaker;
    TForm8 reloaded(other.ctx);
    create(reloaded, other);
    for (int k = 0; k < kChannels; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(reloaded.MinEdit[k].text(), form.MinEdit[k].text());
        EXPECT_EQ(reloaded.MaxEdit[k].text(), form.MaxEdit[k].text());
        EXPECT_EQ(reloaded.SpeakerBox[k].checked(), form.SpeakerBox[k].checked());
        EXPECT_EQ(reloaded.ToneBar[k].position(), form.ToneBar[k].position());
        EXPECT_EQ(otherState.AlarmTone[k], state.AlarmTone[k]);
    }
    // Channel 1 moves to position 4 with its speaker on and sounds 500 Hz; channel 5 moves to 11
    // with its speaker off and stays silent.
    EXPECT_EQ(otherSpeaker.tones, std::vector<Tone>(1, Tone{500, 50}));
}

}  // namespace
}  // namespace zeadc::test
