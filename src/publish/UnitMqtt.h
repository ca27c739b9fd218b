#pragma once

// TFormMqtt, "Публикация в MQTT": where the bench publishes its readings (broker, TLS,
// user name and password, the bench's name), what goes and how often, and a status line
// saying what publishing does. The settings live in the side file ZE_adcMqtt.txt; the
// password typed is masked and never shown back.

#include <array>
#include <optional>
#include <string>

#include "core/MeasurementState.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Observers.h"
#include "platform/Timer.h"
#include "publish/MosquittoSession.h"
#include "publish/MqttSettings.h"
#include "publish/Publisher.h"
#include "window/Window.h"

namespace zeadc {

class MainWindow;
class TForm7;
class TForm8;
class TForm10;
class TFormFX;

class TFormMqtt : public FormWindow {
  public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 398;
    // How often the status line, the meta and the alarm bands are looked at.
    static constexpr int kStatusIntervalMs = 500;

    explicit TFormMqtt(WindowContext& ctx, SessionFactory sessions = mosquittoSessions(),
                       Spool::Options spool = {});

    // Window.
    void wire() override;
    void create(const SettingsRecord*) override;
    void declare(Declarations& d) override;
    void colourUses(ColourUses& uses) override { uses.push_back(backOfWindow()); }

    void FormCreate();
    // "Применить": takes the fields, writes the side file and (re)starts publishing.
    void Button1Click();
    // "ОК": as "Применить", then hides the window.
    void Button2Click();
    // "Забыть пароль".
    void Button3Click();
    // The measurement tick's step: a row when every tick is chosen.
    void tickStep();
    // The row timer: a row at the chosen rate while measuring.
    void RowTimerTimer();
    // Status line, meta, alarm bands.
    void StatusTimerTimer();

    const MqttSettings& settings() const { return file_.settings; }
    Publisher& publisher() { return publisher_; }

    CheckBox EnabledBox{"CheckBox1", "Публиковать показания"};
    Label HostLabel{"Label1", "Брокер:"};
    Edit HostEdit{"Edit1"};
    Label PortLabel{"Label2", "Порт:"};
    Edit PortEdit{"Edit2"};
    CheckBox TlsBox{"CheckBox2", "Защищённое соединение (TLS)"};
    Label CaLabel{"Label3", "Сертификат центра (CA):"};
    Edit CaEdit{"Edit3"};
    Label CertLabel{"Label4", "Сертификат клиента:"};
    Edit CertEdit{"Edit4"};
    Label KeyLabel{"Label5", "Ключ клиента:"};
    Edit KeyEdit{"Edit5"};
    Label UserLabel{"Label6", "Пользователь:"};
    Edit UserEdit{"Edit6"};
    Label PasswordLabel{"Label7", "Пароль:"};
    Edit PasswordEdit{"Edit7"};  // masked; empty keeps the stored password
    Label PasswordNote{"Label8"};
    Label BenchLabel{"Label9", "Имя стенда:"};
    Edit BenchEdit{"Edit8"};
    Label RateLabel{"Label10", "Строки:"};
    ComboBox RateBox{"ComboBox1"};
    Label QosLabel{"Label11", "Доставка:"};
    ComboBox QosBox{"ComboBox2"};
    Label StatusLabel{"Label12", "Состояние:"};
    Edit StatusEdit{"Edit9"};  // the connection
    Edit QueueEdit{"Edit10"};  // rows waiting and dropped
    Button Button1{"Button1", "Применить"};
    Button Button2{"Button2", "ОК"};
    Button Button3{"Button3", "Забыть пароль"};
    Timer RowTimer;
    Timer StatusTimer;

  private:
    void layOut();
    void showSettings();
    MqttSettings settingsFromFields() const;
    void apply(const MqttSettings& s);
    void publishRow();
    bool measuring() const;
    MetaInfo meta() const;
    void checkBands();
    void linkChanged();
    void showStatus();

    WindowContext& ctx_;
    Publisher publisher_;
    MqttSideFile file_;
    Link<MainWindow> main_;
    Link<TForm7> readings_;
    Link<TForm8> alarms_;
    Link<TForm10> outputs_;
    Link<TFormFX> formulas_;
    Subscription linkSeen_;
    bool linkLost_ = false;
    std::array<int, kChannels> band_{};  // 0 unknown, else 1 + ExtremeState
    // The failure a box was shown for; the next box is for another one.
    BrokerFailure boxedFailure_ = BrokerFailure::None;
};

}  // namespace zeadc
