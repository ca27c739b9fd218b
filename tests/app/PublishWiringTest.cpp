/*
 * Runs the whole program with its MQTT window set up from a side file, and checks what reaches a
 * real Mosquitto broker and what the operator is told when the connection or the credentials fail.
 * The side file has to exist before start(), which loads it. The program runs on virtual time and
 * the broker on real time: advanceUntil() moves both, while eventually() alone waits for messages
 * already on their way. The bench name in the side file becomes part of the topics, as in
 * zeadc/wired/row.
 */
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "AppFixture.h"
#include "alarms/Unit8.h"
#include "app/Unit1.h"
#include "device/DeviceLink.h"
#include "publish/MqttSettings.h"
#include "publish/UnitMqtt.h"
#include "settings/Unit7.h"
#include "support/MosquittoBroker.h"

namespace zeadc::test {
namespace {

using Json = nlohmann::json;

// The publishing window inside the whole program: its side file, the measurement tick's
// rows, the meta from the other windows, and what it says when the broker cannot be had.
class PublishWiring : public AppFixture {
  protected:
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // mode changes. Mode 0600 matters: a password in a file that others can read is refused.
    void sideFile(const std::string& text) {
        std::ofstream(kMqttSettingsFileName) << text;
        ::chmod(kMqttSettingsFileName, 0600);
    }
    // Virtual time for the program, real time for the broker's answer.
    bool advanceUntil(Project1& p, const std::function<bool()>& condition) {
        // Each try moves the program by 10 ms and then tests the condition. The result is false if
        // real time runs out first, so callers assert on it.
        return eventually([&] {
            scheduler.advance(10);
            (void)p;
            return condition();
        });
    }
};

TEST_F(PublishWiring, EveryTickOfAnEmulationGoesToTheBrokerWithTheMeta) {
    MosquittoBroker broker;
    // Subscribed before the program starts, so that no row can be missed; the rows are counted
    // exactly below.
    Subscriber sub(broker.port());
    sideFile("enabled = 1\nhost = 127.0.0.1\nport = " + std::to_string(broker.port()) +
             "\nbench = wired\nrate = 0\nuser = u\npassword = hidden-word\nextra = kept\n");
    Project1& p = start();
    EXPECT_TRUE(p.window<TFormMqtt>().EnabledBox.checked());
    // The stored password is never put back into the field.
    EXPECT_EQ(p.window<TFormMqtt>().PasswordEdit.text(), "");
    EXPECT_TRUE(p.window<TFormMqtt>().PasswordEdit.masked());
    EXPECT_EQ(p.window<TFormMqtt>().PasswordNote.caption(), "сохранён");
    ASSERT_TRUE(advanceUntil(
        p, [&] { return p.window<TFormMqtt>().publisher().status().session.connected; }));
    const std::string connected = "Подключено к 127.0.0.1:" + std::to_string(broker.port());
    // The status text may lag behind the session it describes, so it is waited for separately.
    ASSERT_TRUE(
        advanceUntil(p, [&] { return p.window<TFormMqtt>().StatusEdit.text() == connected; }));

    run([&] { p.window<TForm1>().N23Click(); });  // emulation on: a tick every 10 ms
    scheduler.advance(1000);
    run([&] { p.window<TForm1>().N23Click(); });
    // Read after the emulation is off, so the number no longer grows while the rows are on their
    // way.
    const std::uint64_t rows = p.window<TFormMqtt>().publisher().lastSeq();
    // 1000 ms with a tick every 10 ms gives about 100 rows; 90 leaves some slack.
    EXPECT_GE(rows, 90u);
    ASSERT_TRUE(eventually([&] { return sub.count("zeadc/wired/row") == rows; }));
    std::uint64_t seq = 0;
    // Numbers must run 1, 2, 3 and so on. Together with the matching count, this shows that each
    // row arrived once and in order.
    for (const auto& r : sub.on("zeadc/wired/row")) EXPECT_EQ(Json::parse(r.payload)["seq"], ++seq);
    ASSERT_TRUE(eventually([&] { return sub.count("zeadc/wired/meta") >= 1; }));
    // The meta may be sent more than once, so the latest one is read.
    const Json meta = Json::parse(sub.on("zeadc/wired/meta").back().payload);
    EXPECT_EQ(meta["channels"].size(), 5u);
    EXPECT_EQ(meta["formulas"].size(), 5u);
    for (const auto& b : boxView.texts) EXPECT_EQ(b.find("hidden-word"), std::string::npos);
    EXPECT_EQ(p.window<TFormMqtt>().StatusEdit.text().find("hidden-word"), std::string::npos);

    // "Применить" keeps the password and the unknown line, and the file stays private.
    run([&] { p.window<TFormMqtt>().Button1Click(); });
    const MqttSideFile saved = loadMqttSettings(kMqttSettingsFileName);
    EXPECT_EQ(saved.settings.password, "hidden-word");
    EXPECT_EQ(saved.unknownLines, std::vector<std::string>{"extra = kept"});
    // Zeroed first: if stat() failed, the mode would be 0 and the check would fail. The mask
    // removes the file type and leaves the rights.
    struct stat st {};
    ::stat(kMqttSettingsFileName, &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PublishWiring, BandsTheLinkAndTheMetaGoAsTheyChange) {
    MosquittoBroker broker;
    Subscriber sub(broker.port());
    sideFile("enabled = 1\nhost = 127.0.0.1\nport = " + std::to_string(broker.port()) +
             "\nbench = events\n");
    Project1& p = start();
    auto& mqtt = p.window<TFormMqtt>();
    auto& alarms = p.window<TForm8>();
    ASSERT_TRUE(advanceUntil(p, [&] { return mqtt.publisher().status().session.connected; }));
    // A band from -1000 to 1000 keeps every channel normal at first, so that only the deliberate
    // changes below raise events.
    for (auto& e : alarms.MinEdit) e.setText("-1000");
    for (auto& e : alarms.MaxEdit) e.setText("1000");
    run([&] { p.window<TForm1>().N23Click(); });
    scheduler.advance(TFormMqtt::kStatusIntervalMs);  // where each channel stands
    alarms.MaxEdit[1].setText("-999");                // channel 2 is now above its band
    // A full status interval passes after each change, so the window can notice it before the next
    // one; a change undone at once could go unseen.
    scheduler.advance(TFormMqtt::kStatusIntervalMs);
    alarms.MaxEdit[1].setText("1000");  // and back
    scheduler.advance(TFormMqtt::kStatusIntervalMs);
    // UnitText counts from 1 and the JSON array from 0, so this unit appears as channels[2] below.
    p.window<TForm7>().UnitText(3).setText("кПа");
    scheduler.advance(TFormMqtt::kStatusIntervalMs);
    run([&] { p.window<TForm1>().N23Click(); });
    p.link.setStatus(kStatusNoLink);
    p.link.setStatus(kStatusPortOn);

    ASSERT_TRUE(eventually([&] { return sub.count("zeadc/events/alarm") == 4; }));
    std::vector<std::string> events;
    for (const auto& r : sub.on("zeadc/events/alarm")) {
        const Json j = Json::parse(r.payload);
        // A channel event gets its number appended, as in "above2"; link events carry no channel
        // and stay bare.
        events.push_back(j["event"].get<std::string>() +
                         (j.contains("channel") ? std::to_string(j["channel"].get<int>()) : ""));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"above2", "normal2", "linkLost", "linkBack"}));
    // Metas with the old unit may arrive first, so the wait is for the latest one to carry the new
    // unit, not for a count.
    ASSERT_TRUE(eventually([&] {
        const auto metas = sub.on("zeadc/events/meta");
        return !metas.empty() && Json::parse(metas.back().payload)["channels"][2]["unit"] == "кПа";
    }));
}

TEST_F(PublishWiring, AnUnknownHostIsSaidInOneBoxWhileTheTicksGoOn) {
    // The ending .invalid is reserved and never resolves, so the lookup fails on any network.
    sideFile("enabled = 1\nhost = no-such-host.invalid\nrate = 1\n");
    Project1& p = start();
    run([&] { p.window<TForm1>().N23Click(); });
    ASSERT_TRUE(advanceUntil(p, [&] { return !boxView.texts.empty(); }));
    // Three more seconds of ticks after the first box, to show that the failure is not reported
    // again.
    scheduler.advance(3000);
    run([&] { p.window<TForm1>().N23Click(); });
    ASSERT_EQ(boxView.texts.size(), 1u);
    EXPECT_NE(boxView.texts[0].find("неизвестный узел «no-such-host.invalid»"), std::string::npos);
    EXPECT_NE(p.window<TFormMqtt>().StatusEdit.text().find("Нет связи с брокером"),
              std::string::npos);
    EXPECT_NE(p.window<TFormMqtt>().QueueEdit.text().find("ждут отправки: "), std::string::npos);
    // The rows of the run wait for the broker; none was lost to the failure.
    EXPECT_GT(p.window<TFormMqtt>().publisher().lastSeq(), 300u);
    // Numbering starts at 1 and nothing was sent, so the count of waiting rows equals the last
    // number.
    EXPECT_EQ(p.window<TFormMqtt>().publisher().status().waiting,
              p.window<TFormMqtt>().publisher().lastSeq());
}

TEST_F(PublishWiring, CredentialsFromAReadableFileAreRefusedInOneBox) {
    // Written directly and not through sideFile(), which would make the file private; mode 0644
    // lets others read it.
    std::ofstream(kMqttSettingsFileName) << "host = b\nuser = u\npassword = hidden-word\n";
    ::chmod(kMqttSettingsFileName, 0644);
    Project1& p = start();
    ASSERT_EQ(boxView.texts.size(), 1u);
    EXPECT_NE(boxView.texts[0].find("chmod 600"), std::string::npos);
    // The message must name the remedy without repeating the password.
    EXPECT_EQ(boxView.texts[0].find("hidden-word"), std::string::npos);
    // The refused password is not kept either: the note says that none is set.
    EXPECT_EQ(p.window<TFormMqtt>().PasswordNote.caption(), "не задан");
    EXPECT_FALSE(p.window<TFormMqtt>().EnabledBox.checked());
}

}  // namespace
}  // namespace zeadc::test
