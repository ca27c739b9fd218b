// Every kind of control shows the model's font, font colour and background on screen, at
// once and after a change: one table over the kinds, read back from the widgets' pixels.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/Dispatcher.h"
#include "platform/Form.h"
#include "qt/FormView.h"
#include "support/Fakes.h"
#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

// A window holding the one control under test, on a background of its own.
class OneControlForm : public Form {
  public:
    explicit OneControlForm(Control& control) : Form("FormT", "T") {
        add(control, nullptr, 8, 8, 160, 40);
        setBounds(0, 0, 200, 70);
        setColor(rgb(250, 250, 250));
    }
};

const QString kText = QString::fromUtf8("ЖЖЖ");

struct KindCase {
    const char* name;
    std::function<std::unique_ptr<Control>()> make;
    bool showsText;        // a caption or value, drawn in the font colour
    bool showsBackground;  // its area filled with its own colour
};

template <typename C, typename... Args>
std::function<std::unique_ptr<Control>()> plain(Args... args) {
    return [=] { return std::make_unique<C>(args...); };
}

const KindCase kKinds[] = {
    {"Edit", plain<Edit>("Edit1", kText.toStdString()), true, true},
    {"Label",
     [] {
         auto l = std::make_unique<Label>("Label1", kText.toStdString());
         l->setTransparent(false);
         return l;
     },
     true, true},
    // A button's face is the desktop's, as the system's buttons are.
    {"Button", plain<Button>("Button1", kText.toStdString()), true, false},
    {"SpeedButton", plain<Button>("SpeedButton1", kText.toStdString(), ControlKind::SpeedButton),
     true, false},
    {"CheckBox", plain<CheckBox>("CheckBox1", kText.toStdString()), true, true},
    {"RadioButton", plain<RadioButton>("RadioButton1", kText.toStdString()), true, true},
    {"GroupBox", plain<GroupBox>("GroupBox1", kText.toStdString()), true, true},
    {"ComboBox",
     [] {
         auto c = std::make_unique<ComboBox>("ComboBox1");
         c->setText(kText.toStdString());
         return c;
     },
     true, true},
    {"UpDown",
     [] {
         auto u = std::make_unique<UpDown>("UpDown1");
         u->setPosition(88);
         return u;
     },
     true, true},
    // No caption: its ticks and groove are the style's.
    {"TrackBar", plain<TrackBar>("TrackBar1"), false, true},
    {"Panel", plain<Panel>("Panel1", kText.toStdString()), true, true},
    {"StatusBar",
     [] {
         auto s = std::make_unique<StatusBar>("StatusBar1");
         s->setPanelWidths({150});
         s->setPanelText(0, kText.toStdString());
         return s;
     },
     true, true},
    // The picture covers the whole control: nothing of its own to colour.
    {"Image", plain<Image>("Image1"), false, false},
    {"Memo",
     [] {
         auto m = std::make_unique<Memo>("Memo1");
         m->lines() = {kText.toStdString()};
         return m;
     },
     true, true},
};

int pixelsOf(const QImage& image, const QColor& colour, int tolerance) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) <= tolerance &&
                std::abs(p.green() - colour.green()) <= tolerance &&
                std::abs(p.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

Font bigFont(bool bold) {
    Font f;
    f.size = 0;
    f.pixelHeight = 20;
    f.bold = bold;
    return f;
}

class ControlViews : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::ensureQApplication(); }

    // What of the model's font, font colour and background the widget does not show yet;
    // empty once it shows them all.
    static std::string missing(const KindCase& kind, QWidget* w, const Control& c) {
        const QImage image = w->grab().toImage();
        const QColor text =
            QColor::fromRgb(redOf(c.fontColor()), greenOf(c.fontColor()), blueOf(c.fontColor()));
        const QColor back =
            QColor::fromRgb(redOf(c.color()), greenOf(c.color()), blueOf(c.color()));
        std::string out;
        if (w->font().pixelSize() != c.font().pixelHeight || w->font().bold() != c.font().bold)
            out += " font";
        if (const int n = pixelsOf(image, text, 0); kind.showsText && n < 10)
            out += " font colour (" + std::to_string(n) + " pixels)";
        // Styles shade a field's frame a little: near the colour counts.
        if (const int n = pixelsOf(image, back, 16);
            kind.showsBackground && n < image.width() * image.height() / 5)
            out += " background (" + std::to_string(n) + " pixels)";
        if (!out.empty() && std::getenv("ZEADC_SCREENSHOT_DIR"))
            image.save(QString::fromLocal8Bit(std::getenv("ZEADC_SCREENSHOT_DIR")) + "/" +
                       kind.name + ".png");
        return out;
    }

    test::RecordingBoxes boxView;
    MessageBoxes boxes{boxView};
    EventDispatcher dispatcher{boxes};
    FramePacer pacer;
};

TEST_F(ControlViews, TheTableHoldsEveryKind) {
    std::vector<ControlKind> kinds;
    for (const KindCase& k : kKinds) kinds.push_back(k.make()->kind());
    for (int k = 0; k <= static_cast<int>(ControlKind::Memo); ++k)
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), static_cast<ControlKind>(k)), kinds.end())
            << "kind " << k << " has no row";
}

TEST_F(ControlViews, EveryKindShowsItsFontColourAndBackgroundAtOnceAndAfterAChange) {
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<Control> control = kind.make();
        control->setFont(bigFont(true));
        control->setFontColor(rgb(200, 30, 30));
        control->setColor(rgb(90, 160, 110));
        OneControlForm form(*control);
        FormView view(form, dispatcher, pacer, {});
        form.show();
        QWidget* w = view.widgetFor(*control);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(missing(kind, w, *control), "");

        // A change after the window is shown, as a colour chosen in the colours window.
        control->setFont(bigFont(false));
        control->setFontColor(rgb(20, 40, 210));
        control->setColor(rgb(230, 200, 60));
        (void)QTest::qWaitFor([&] { return missing(kind, w, *control).empty(); },
                              test::kEventWaitMs);
        EXPECT_EQ(missing(kind, w, *control), "");
    }
}

// Until a control is given a colour of its own it shows its window's, as the designer's
// controls do: a check box on a coloured window is not a grey patch.
TEST_F(ControlViews, AControlWithoutAColourOfItsOwnShowsItsWindows) {
    CheckBox box("CheckBox1", "");
    OneControlForm form(box);
    FormView view(form, dispatcher, pacer, {});
    form.show();
    const QImage image = view.widgetFor(box)->grab().toImage();
    EXPECT_GT(pixelsOf(image, QColor(250, 250, 250), 0), image.width() * image.height() / 2);
}

// Counts the layout requests a widget is sent.
class LayoutRequests : public QObject {
  public:
    explicit LayoutRequests(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

// A status bar's panels stay where the bar's layout put them whatever their texts, and a new
// text in a panel of fixed width (the formula results, every tick) lays nothing out again.
TEST_F(ControlViews, StatusBarPanelsKeepTheirPlacesAndANewTextLaysNothingOut) {
    StatusBar bar("StatusBar1");
    bar.setPanelWidths({50, 50, 40});
    OneControlForm form(bar);
    FormView view(form, dispatcher, pacer, {});
    form.show();
    QWidget* w = view.widgetFor(bar);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const auto labels = w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(labels.size(), 3);
    const QRect places[] = {{0, 0, 50, 40}, {52, 0, 50, 40}, {104, 0, 56, 40}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(labels[i]->geometry(), places[i]) << i;

    LayoutRequests requests(w);
    for (const char* text : {"F1=1,2345", "F1=-123456789,123456789", "", "F1=0"}) {
        bar.setPanelText(0, text);
        bar.setPanelText(1, text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return labels[1]->text() == QString(text); },
                                    test::kEventWaitMs));
        QApplication::processEvents();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(labels[i]->geometry(), places[i]) << text;
    }
    EXPECT_EQ(requests.count, 0);
}

// The list's texts stay the port names; the device behind each shows as its item's hint,
// and the box's own hint follows the model's, after a new list too.
TEST_F(ControlViews, AListsItemHintsAndTheBoxsHintShowAsTheirToolTips) {
    ComboBox combo("ComboBox1");
    OneControlForm form(combo);
    FormView view(form, dispatcher, pacer, {});
    form.show();
    auto* w = qobject_cast<QComboBox*>(view.widgetFor(combo));
    ASSERT_NE(w, nullptr);
    const auto tips = [w] {
        QStringList out;
        for (int i = 0; i < w->count(); ++i) out << w->itemData(i, Qt::ToolTipRole).toString();
        return out;
    };
    combo.setItems({"ttyS0", "ttyUSB0"});
    combo.setItemHints({"", "FTDI FT232R USB UART, серийный номер A1234"});
    combo.setHint("FTDI FT232R USB UART, серийный номер A1234");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->toolTip().isEmpty(); }, test::kEventWaitMs));
    EXPECT_EQ(w->itemText(1), "ttyUSB0");
    EXPECT_EQ(tips(),
              (QStringList{"", QString::fromUtf8("FTDI FT232R USB UART, серийный номер A1234")}));
    EXPECT_EQ(w->toolTip(), QString::fromUtf8("FTDI FT232R USB UART, серийный номер A1234"));

    // A long path shows whole in the open list, however narrow the box.
    const QString path =
        QString::fromUtf8("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1234-if00-port0");
    EXPECT_LT(w->view()->minimumWidth(), w->fontMetrics().horizontalAdvance(path));
    combo.setItems({"ttyUSB0", path.toStdString()});
    combo.setHint("");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->toolTip().isEmpty(); }, test::kEventWaitMs));
    EXPECT_EQ(tips(), (QStringList{"", ""}));
    EXPECT_GE(w->view()->minimumWidth(), w->fontMetrics().horizontalAdvance(path));
}

TEST_F(ControlViews, AMaskedFieldShowsMarksAndLetsNothingBeCopied) {
    Edit edit("Edit1");
    edit.setMasked(true);
    OneControlForm form(edit);
    FormView view(form, dispatcher, pacer, {});
    form.show();
    auto* w = qobject_cast<QLineEdit*>(view.widgetFor(edit));
    ASSERT_NE(w, nullptr);
    edit.setText("секрет");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->text().isEmpty(); }, test::kEventWaitMs));
    EXPECT_EQ(w->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->displayText().indexOf(QString::fromUtf8("секрет")), -1);
}

}  // namespace
}  // namespace zeadc
