#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpontaneKeyEvent>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <fstream>
#include <functional>

#include "alarms/Unit8.h"
#include "app/Unit1.h"
#include "formula/UnitFX.h"
#include "platform/Conversions.h"
#include "platform/Dispatcher.h"
#include "qt/App.h"
#include "qt/PictureView.h"
#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

class MainWindowOnScreen : public test::QtAppTest {
  protected:
};

TEST_F(MainWindowOnScreen, ShowsTheFieldPanelMenusAndToolBar) {
    FormView& view = app->mainView();
    EXPECT_TRUE(view.isVisible());
    // Only the exit command and the main close box end the program, never the last window
    // closed while the main one sits in the tray.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("ЗЕ-VED1 зелонский АЦП"));
    auto* edit9 = qobject_cast<QLineEdit*>(view.widgetFor(app->project().state.FullScaleEdit));
    ASSERT_NE(edit9, nullptr);
    EXPECT_EQ(edit9->text(), "10");
    auto* edit1 = qobject_cast<QLineEdit*>(view.widgetFor(app->project().state.ChannelEdit[0]));
    EXPECT_EQ(edit1->text(), "000");

    const auto menus = view.findChild<QMenuBar*>()->actions();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0]->text(), QString::fromUtf8("Измерения"));
    ASSERT_EQ(app->project().window<TForm1>().ToolButtons.size(),
              app->project().commands().toolBar().size());
    ASSERT_GE(app->project().window<TForm1>().ToolButtons.size(), 17u);
    for (const auto& button : app->project().window<TForm1>().ToolButtons) {
        auto* tool = qobject_cast<QToolButton*>(view.widgetFor(*button));
        ASSERT_NE(tool, nullptr);
        EXPECT_FALSE(tool->icon().isNull());
        EXPECT_FALSE(tool->toolTip().isEmpty());
    }

    // The right-hand group of tool buttons keeps to the window's right edge.
    view.resize(1200, 400);
    QApplication::processEvents();
    QWidget* exit = view.widgetFor(*app->project().window<TForm1>().ToolButtons.back());
    EXPECT_EQ(exit->geometry().right(), exit->parentWidget()->width() - 8 - 1);
}

TEST_F(MainWindowOnScreen, TypingReachesTheModelAndTheModelNeverClobbersEqualText) {
    FormView& view = app->mainView();
    auto* edit7 = qobject_cast<QLineEdit*>(view.widgetFor(app->project().state.PollIntervalEdit));
    edit7->setFocus();
    edit7->selectAll();
    QTest::keyClicks(edit7, "25");
    EXPECT_EQ(app->project().state.PollIntervalEdit.text(), "25");
    edit7->setCursorPosition(1);
    app->project().state.PollIntervalEdit.setText("25");
    EXPECT_EQ(edit7->cursorPosition(), 1);
}

// A value field narrower than its number shows the number's start, its integer part, also
// while it has the keyboard focus (channel 1's field has it at start): in the main window
// and in the formula editor's V1.
TEST_F(MainWindowOnScreen, TheFocusedValueFieldShowsItsNumbersStart) {
    Project1& p = app->project();
    app->dispatcher().runEvent([&] { p.window<TFormFX>().show(); });
    const std::pair<Form*, Edit*> fields[] = {
        {&p.window<TForm1>(), &p.state.ChannelEdit[0]},
        {&p.window<TFormFX>(), &p.window<TFormFX>().VEdit[0]}};
    for (const auto& [form, edit] : fields) {
        SCOPED_TRACE(edit->name());
        FormView* view = viewOf(*form);
        ASSERT_NE(view, nullptr);
        auto* field = qobject_cast<QLineEdit*>(view->widgetFor(*edit));
        ASSERT_NE(field, nullptr);
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        for (const char* number : {"0,40625390625", "-12,3046875000001", "1,95312500000001E-5"}) {
            edit->setText(number);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return field->text() == number; }, test::kEventWaitMs));
            ASSERT_GT(field->fontMetrics().horizontalAdvance(number), field->width() - 8)
                << "the field is wide enough to show it all";
            EXPECT_EQ(field->cursorPosition(), 0) << number;
            // Not scrolled: the text cursor at the start stands at the field's left edge.
            const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            EXPECT_LT(cursor.left(), field->fontMetrics().horizontalAdvance("0")) << number;
        }
    }
}

TEST_F(MainWindowOnScreen, EmulationDrawsTheChartAndFillsTheChannels) {
    TForm1& form = app->project().window<TForm1>();
    EXPECT_GT(form.chartPanelHeight(), 100);
    const QImage before = app->canvas().image().copy();
    app->dispatcher().runEvent([&] { form.N23Click(); });
    ASSERT_TRUE(test::waitFor([&] { return form.tick().EmuPhase >= 5.0; }));
    EXPECT_NE(app->project().state.ChannelEdit[1].text(), "000");
    EXPECT_NE(app->canvas().image(), before);
    app->dispatcher().runEvent([&] { form.N3Click(); });
    EXPECT_FALSE(form.Timer2.enabled());
}

// Whatever was typed into "Шаг по Х, пикс.", typed digit by digit between ticks as an
// operator types, the chart goes on: back at 1, within a panel's width of ticks the newest
// segment reaches the right margin and the picture moves one pixel left with each tick.
TEST_F(MainWindowOnScreen, AnyStepTextLeavesTheChartScrollingOnceTheStepIsBackAtOne) {
    TForm1& form = app->project().window<TForm1>();
    MeasurementState& st = app->project().state;
    const int w = form.chartPanelWidth();
    const int h = form.chartPanelHeight();
    ASSERT_GT(w, 100);
    int ticks = 0;
    const auto tick = [&] {
        // Channel 1 climbs, so that no two neighbouring columns of its trace look alike.
        st.RawCount = {ticks * 7 % 1024, 512, 0, 0, 0};
        ++ticks;
        app->dispatcher().runEvent([&] { form.Button2Click(); });
    };
    // Below the time marks, left of the newest segment.
    const QRect traces(0, 23, w - 50, h - 23);
    for (const std::string text : {"999999999", "12345678901234567890", "0", "-12"}) {
        SCOPED_TRACE(text);
        for (std::size_t typed = 1; typed <= text.size(); ++typed) {
            st.PlotStepEdit.typeText(text.substr(0, typed));
            tick();
        }
        for (int i = 0; i < 20; ++i) tick();
        st.PlotStepEdit.typeText("1");
        for (int i = 0; i < w; ++i) tick();
        EXPECT_EQ(st.PlotX, w - 47);  // the largest x with x + 2 + 45 <= w
        const QImage before = app->canvas().image().copy(traces.translated(1, 0));
        tick();
        EXPECT_TRUE(app->canvas().image().copy(traces) == before) << "the chart did not scroll";
    }
}

TEST_F(MainWindowOnScreen, ErrorsOpenOneBoxThatCountsRepeats) {
    TForm1& form = app->project().window<TForm1>();
    app->project().state.FullScaleEdit.setText("abc");
    app->dispatcher().runEvent([&] { form.N23Click(); });
    // Each tick raises the error again: the open box counts it, and no other box opens. The
    // count climbs between two looks at it, so the wait is for any count, not for one number.
    const QString repeated = QString::fromStdString(repeatText(2)).section(' ', 0, 0);
    ASSERT_TRUE(test::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->text().contains(repeated))
                return true;
        return false;
    }));
    EXPECT_EQ(app->boxes().openTexts().size(), 1u);
    EXPECT_EQ(app->boxes().openTexts()[0], "'abc' is not a valid integer value");
    app->dispatcher().runEvent([&] { form.N3Click(); });
}

TEST_F(MainWindowOnScreen, HelpOpensInAViewerAndAMissingFileIsReported) {
    TForm1& form = app->project().window<TForm1>();
    app->dispatcher().runEvent([&] { form.N17Click(); });
    ASSERT_EQ(app->boxes().openTexts().size(), 1u);
    EXPECT_NE(app->boxes().openTexts()[0].find("ZEadc.html"), std::string::npos);

    std::ofstream("ZEadc.html") << "<html><body><h1>Справка</h1></body></html>";
    app->dispatcher().runEvent([&] { form.N17Click(); });
    HelpWindow* help = app->shell().help();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->browser()->toPlainText().contains("Справка"));
}

// The help window closes by its button, by Esc, by Ctrl+W and by its close box, and opens
// within the screen, away from the main window's menu, wherever it was left before.
TEST_F(MainWindowOnScreen, HelpClosesEveryWayAndOpensWithinTheScreen) {
    std::ofstream("ZEadc.html") << "<html><body><h1>Справка</h1></body></html>";
    TForm1& form = app->project().window<TForm1>();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QMenuBar* bar = app->mainView().findChild<QMenuBar*>();
    const QRect menu(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const auto open = [&] {
        app->dispatcher().runEvent([&] { form.N17Click(); });
        HelpWindow* help = app->shell().help();
        EXPECT_TRUE(QTest::qWaitForWindowActive(help));
        EXPECT_TRUE(screen.contains(help->frameGeometry())) << help->frameGeometry().x();
        EXPECT_FALSE(help->frameGeometry().intersects(menu));
        return help;
    };
    const std::pair<const char*, std::function<void(HelpWindow*)>> ways[] = {
        {"Закрыть", [](HelpWindow* h) { QTest::mouseClick(h->closeButton(), Qt::LeftButton); }},
        {"Esc", [](HelpWindow* h) { QTest::keyClick(h->browser(), Qt::Key_Escape); }},
        {"Ctrl+W",
         [](HelpWindow* h) { QTest::keyClick(h->browser(), Qt::Key_W, Qt::ControlModifier); }},
        {"close box", [](HelpWindow* h) {
             QCloseEvent close;
             QSpontaneKeyEvent::setSpontaneous(&close);
             QApplication::instance()->notify(h, &close);
             if (close.isAccepted()) h->hide();
         }}};
    for (const auto& [way, closeIt] : ways) {
        SCOPED_TRACE(way);
        HelpWindow* help = open();
        EXPECT_EQ(help->closeButton()->text(), QString::fromUtf8("Закрыть"));
        closeIt(help);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !help->isVisible(); }, test::kEventWaitMs));
    }
    // Left half off the screen, it comes back within it.
    HelpWindow* help = open();
    help->move(screen.right() - 100, screen.bottom() - 50);
    help->close();
    open();
}

// Qt's offscreen platform has no tray host, as GNOME on Wayland or a bare window manager.
TEST_F(MainWindowOnScreen, WithoutATrayHostAStandInBringsTheWindowBackAndIsExplainedOnce) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    TForm1& form = app->project().window<TForm1>();
    FormView& view = app->mainView();
    auto notices = [] {
        std::vector<QMessageBox*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() && box->text().contains(QString::fromUtf8("трея")))
                shown.push_back(box);
        return shown;
    };
    auto standIn = []() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TrayStandIn*>(w) && w->isVisible()) return w;
        return nullptr;
    };

    app->dispatcher().runEvent([&] { form.N7Click(); });
    EXPECT_FALSE(view.isVisible());
    ASSERT_NE(standIn(), nullptr);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_TRUE(notices()[0]->text().contains(QString::fromUtf8("правом нижнем углу")));
    notices()[0]->close();
    // A window manager's close leaves the way back where it is.
    EXPECT_FALSE(standIn()->close());
    ASSERT_NE(standIn(), nullptr);
    QTest::mouseClick(standIn(), Qt::LeftButton);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(standIn(), nullptr);
    EXPECT_FALSE(form.inTray());

    // Said once a run; the right button opens the tray menu, whose last item restores.
    app->dispatcher().runEvent([&] { form.N7Click(); });
    ASSERT_NE(standIn(), nullptr);
    EXPECT_TRUE(notices().empty());
    QTest::mouseClick(standIn(), Qt::RightButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    EXPECT_EQ(menu->actions().back()->text(), QString::fromUtf8("Развернуть"));
    menu->actions().back()->trigger();
    menu->close();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(standIn(), nullptr);
}

// The indicators stay above other programs' windows; every window the program opens comes
// up in the same layer, so the window manager puts it over them; the main window does not.
TEST_F(MainWindowOnScreen, ProgramWindowsComeUpInTheIndicatorsLayerTheMainWindowDoesNot) {
    auto onTop = [](QWidget& w) {
        return w.windowHandle() && w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    EXPECT_FALSE(onTop(app->mainView()));
    app->dispatcher().runEvent([&] { app->project().window<TForm8>().show(); });
    QWidget* alarms = nullptr;
    for (const auto& v : app->views())
        if (&v->form() == &app->project().window<TForm8>()) alarms = v.get();
    ASSERT_NE(alarms, nullptr);
    EXPECT_TRUE(alarms->isVisible());
    EXPECT_TRUE(onTop(*alarms));
    QMessageBox box(QMessageBox::Information, "t", "t");
    box.show();
    EXPECT_TRUE(onTop(box));
    QMenu menu;
    menu.addAction("a");
    menu.popup(QPoint(10, 10));
    EXPECT_FALSE(onTop(menu));
    menu.close();
}

// A window model of the kind later windows use, shown by the generic view.
class RadioForm : public Form {
  public:
    // Both buttons are handed the address of the form's own list, so the form has to stay where it
    // was built.
    RadioForm() : Form("FormR", "R") {
        add(One, nullptr, 8, 8, 100, 20);
        add(Two, nullptr, 8, 32, 100, 20);
        One.setGroup(&group);
        Two.setGroup(&group);
        One.setChecked(true);
    }
    RadioButton One{"RadioButton1", "1"};
    RadioButton Two{"RadioButton2", "2"};
    std::vector<RadioButton*> group{&One, &Two};
};

TEST_F(MainWindowOnScreen, ClickingTheChosenRadioButtonKeepsItChosenOnScreen) {
    RadioForm form;
    FormView view(form, app->dispatcher(), app->pacer(), {});
    form.show();
    auto* one = qobject_cast<QRadioButton*>(view.widgetFor(form.One));
    auto* two = qobject_cast<QRadioButton*>(view.widgetFor(form.Two));
    one->click();
    EXPECT_TRUE(form.One.checked());
    EXPECT_TRUE(one->isChecked());
    two->click();
    EXPECT_TRUE(form.Two.checked());
    EXPECT_FALSE(form.One.checked());
    EXPECT_FALSE(one->isChecked());
    EXPECT_TRUE(two->isChecked());
}

}  // namespace
}  // namespace zeadc
