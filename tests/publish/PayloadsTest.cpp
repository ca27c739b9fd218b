/*
 * Checks the texts handed to the broker and the status line shown to the operator. The JSON
 * builders return strings, which are parsed again with nlohmann::json before comparing, so key
 * order and spacing do not matter and a malformed payload fails at the parse. Times, single
 * numbers and the status line are compared as exact text.
 */
#include "publish/Payloads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>

#include "publish/Publisher.h"

namespace zeadc {
namespace {

using Json = nlohmann::json;

TEST(Payloads, TimeIsIso8601WithMillisecondsAndOffset) {
    Stamp s;
    // The first seven values run from year to milliseconds, and each is padded with zeros in the
    // text: 7 ms becomes .007.
    s.local = {2027, 1, 3, 8, 5, 9, 7, 1};
    s.offsetMinutes = 180;
    EXPECT_EQ(isoTime(s), "2027-01-03T08:05:09.007+03:00");
    // The sign stands once, before the hours: -330 minutes is 5 hours 30 minutes behind, written
    // -05:30.
    s.offsetMinutes = -330;
    EXPECT_EQ(isoTime(s), "2027-01-03T08:05:09.007-05:30");
    // The current time cannot be predicted, so only the shape of the text is matched.
    EXPECT_TRUE(std::regex_match(
        isoTime(stampNow()), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)")));
}

TEST(Payloads, NumbersAreShortestAndNonNumbersNull) {
    EXPECT_EQ(jsonNumber(1.25), "1.25");
    EXPECT_EQ(jsonNumber(0.1), "0.1");
    EXPECT_EQ(jsonNumber(-3), "-3");
    // JSON has no NaN or infinity, and writing either out would make the whole payload unreadable.
    EXPECT_EQ(jsonNumber(std::nan("")), "null");
    EXPECT_EQ(jsonNumber(std::numeric_limits<double>::infinity()), "null");
}

TEST(Payloads, RowCarriesTimeSequenceAndEveryValue) {
    RowValues row;
    row.volts = {0.1, 0.2, 0.3, 0.4, 5};
    row.readings = {10, 20, 30, 40, 50.5};
    row.outputs = {1, 0, 0, 1, 0, 1};
    // A formula without a result becomes null in its own place, so the later results keep their
    // indexes.
    row.formulas = {1.5, std::nullopt, 3, 4, 5};
    const Json j = Json::parse(rowJson("2027-01-03T08:05:09.007+03:00", 42, row));
    EXPECT_EQ(j["time"], "2027-01-03T08:05:09.007+03:00");
    EXPECT_EQ(j["seq"], 42);
    EXPECT_EQ(j["volts"], Json::parse("[0.1,0.2,0.3,0.4,5]"));
    EXPECT_EQ(j["readings"], Json::parse("[10,20,30,40,50.5]"));
    EXPECT_EQ(j["outputs"], Json::parse("[1,0,0,1,0,1]"));
    EXPECT_EQ(j["formulas"], Json::parse("[1.5,null,3,4,5]"));
}

TEST(Payloads, MetaAndAlarmAreJsonWithTextsAsTyped) {
    MetaInfo m;
    m.version = "1.2.3";
    // Only the first channel is filled in. The array still has five entries, and a channel without
    // alarm limits carries null for them.
    m.channels[0] = {"1-й канал", "°C", 10, 0, 100, 0, -5, 95};
    m.outputs[2] = {"F3", 2.5, 1.5};
    // The quotes must be escaped in the payload for the formula to read back as typed.
    m.formulas[4] = "V1*2+\"x\"";
    const Json j = Json::parse(metaJson(m));
    EXPECT_EQ(j["version"], "1.2.3");
    EXPECT_EQ(j["channels"].size(), 5u);
    EXPECT_EQ(j["channels"][0]["unit"], "°C");
    EXPECT_EQ(j["channels"][0]["calibration"]["upperValue"], 100);
    EXPECT_EQ(j["channels"][0]["alarm"]["min"], -5);
    EXPECT_TRUE(j["channels"][1]["alarm"]["max"].is_null());
    EXPECT_EQ(j["outputs"][2]["source"], "F3");
    EXPECT_EQ(j["outputs"][2]["off"], 1.5);
    EXPECT_EQ(j["formulas"][4], "V1*2+\"x\"");

    const Json a = Json::parse(alarmJson("t", AlarmEvent::Above, 2, 9.5, 0, 9));
    EXPECT_EQ(a["event"], "above");
    EXPECT_EQ(a["channel"], 2);
    EXPECT_EQ(a["value"], 9.5);
    EXPECT_EQ(a["max"], 9);
    // An event that concerns no channel leaves the key out altogether and does not send null.
    const Json lost = Json::parse(alarmJson("t", AlarmEvent::LinkLost));
    EXPECT_EQ(lost["event"], "linkLost");
    EXPECT_FALSE(lost.contains("channel"));
}

TEST(Payloads, StatusLineSaysWhatPublishingDoes) {
    PublishStatus s;
    EXPECT_EQ(statusLine(s), "Публикация выключена");
    s.on = true;
    s.host = "lab";
    s.port = 1883;
    s.session.connected = true;
    EXPECT_EQ(statusLine(s), "Подключено к lab:1883");
    s.session.connected = false;
    s.session.failure = BrokerFailure::Refused;
    // The reason goes into the line word for word, so the address in the expected text is part of
    // this string.
    s.session.reason = "брокер «lab:1883» не принимает соединения";
    s.session.failures = 3;
    s.waiting = 12;
    s.bound = 100;
    s.dropped = 2;
    EXPECT_EQ(statusLine(s),
              "Нет связи с брокером: брокер «lab:1883» не принимает соединения (неудач: 3); "
              "ждут отправки: 12 из 100; потеряно: 2");
}

}  // namespace
}  // namespace zeadc
