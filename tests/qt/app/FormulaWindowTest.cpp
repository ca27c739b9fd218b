// The formula editor and the output window on Qt's offscreen platform: the keypad works on
// the field that has the focus without taking it, a key release brings the saved formula
// back, a mouse release pauses acquisition, and the editor takes over the hints.

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/Unit1.h"
#include "formula/UnitFX.h"
#include "outputs/Unit10.h"
#include "platform/Conversions.h"
#include "qt/App.h"
#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

// The close message a window manager sends for its close box, as the window receives it.
void closeBox(QWidget* window) {
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    static_cast<QObject*>(window)->event(&close);
}

class FormulaWindow : public test::QtAppTest {
  protected:
    void SetUp() override {
        QtAppTest::SetUp();
        app->dispatcher().runEvent([&] { fx().show(); });
        view = viewOf(fx());
        ASSERT_NE(view, nullptr);
        QApplication::processEvents();
    }
    TFormFX& fx() { return app->project().window<TFormFX>(); }
    QWidget* widget(const Control& c) { return view->widgetFor(c); }
    QToolButton* key(const std::string& name) {
        for (const auto& k : fx().Keys)
            if (k->name() == name) return qobject_cast<QToolButton*>(widget(*k));
        return nullptr;
    }

    FormView* view = nullptr;
};

TEST_F(FormulaWindow, KeypadAppendsToTheFocusedFieldAndNeverTakesTheFocus) {
    auto* f1 = qobject_cast<QLineEdit*>(widget(fx().FormulaEdit[0]));
    ASSERT_NE(f1, nullptr);
    app->project().window<TForm1>().Timer2.setEnabled(true);
    QTest::mouseClick(f1, Qt::LeftButton);
    EXPECT_EQ(fx().activeControl(), &fx().FormulaEdit[0]);
    EXPECT_EQ(app->project().state.FormulasChecked, 0);
    EXPECT_FALSE(app->project().window<TForm1>().Timer2.enabled());

    for (const char* name : {"SB_Sin", "SB_SkobLev", "SB_V1", "SB_SkobPrav"}) {
        QToolButton* b = key(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_EQ(fx().FormulaEdit[0].text(), "Sin(V1)");
    // Changes that come faster than a frame show with the frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f1->text() == "Sin(V1)"; }, test::kEventWaitMs));
    EXPECT_EQ(fx().activeControl(), &fx().FormulaEdit[0]);
    // The formula shows its end, where the next key goes.
    EXPECT_EQ(f1->cursorPosition(), f1->text().size());

    // A key typed into the field is undone on its release: the saved formula is empty.
    QTest::keyClick(f1, Qt::Key_X);
    EXPECT_EQ(fx().FormulaEdit[0].text(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return f1->text().isEmpty(); }, test::kEventWaitMs));
}

TEST_F(FormulaWindow, FieldRewrittenFasterThanAFrameShowsItsLastValue) {
    auto* result = qobject_cast<QLineEdit*>(widget(fx().ResultEdit[0]));
    fx().ResultEdit[0].setText("1");
    EXPECT_EQ(result->text(), "1");  // a single change shows at once
    for (int i = 2; i <= 100; ++i) fx().ResultEdit[0].setText(std::to_string(i));
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->text() == "100"; }, test::kEventWaitMs));
}

// The close box a window manager draws all the same (its close message) does what "Выход"
// does: after a click into a formula it asks for the check and stays; checked, it hides.
TEST_F(FormulaWindow, AWindowManagersCloseBoxDoesWhatExitDoes) {
    auto* f1 = qobject_cast<QLineEdit*>(widget(fx().FormulaEdit[0]));
    QTest::mouseClick(f1, Qt::LeftButton);
    ASSERT_EQ(app->project().state.FormulasChecked, 0);
    closeBox(view);
    EXPECT_TRUE(fx().visible());
    EXPECT_TRUE(view->isVisible());
    ASSERT_EQ(app->boxes().openTexts().size(), 1u);
    EXPECT_EQ(app->boxes().openTexts()[0], TFormFX::kCheckFirstMessage);

    app->dispatcher().runEvent([&] { fx().Button1Click(); });  // "Проверка"
    closeBox(view);
    EXPECT_FALSE(fx().visible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, test::kEventWaitMs));
    EXPECT_TRUE(app->project().window<TForm1>().Timer1.enabled());
}

TEST_F(FormulaWindow, HasNoCloseBoxYetTheProgramStillEnds) {
    EXPECT_FALSE(view->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Not even with the check due, which the editor's own way out would ask for first.
    QTest::mouseClick(qobject_cast<QLineEdit*>(widget(fx().FormulaEdit[0])), Qt::LeftButton);
    ASSERT_EQ(app->project().state.FormulasChecked, 0);
    // Quitting closes every window; the editor must not refuse and keep the program running.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(test::kEventWaitMs);
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(FormulaWindow, TakesTheHints) {
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(key("SB_Sin"), &enter);
    EXPECT_EQ(fx().StatusBar1.panel(2).text, "Синус");
    EXPECT_EQ(app->project().window<TForm1>().StatusBar1.panel(0).text, "");
}

TEST_F(FormulaWindow, OutputStatesShowOnTheirColours) {
    TForm10& out = app->project().window<TForm10>();
    out.SourceBox[0].setItemIndex(0);
    app->dispatcher().runEvent([&] { out.proverka(); });
    app->dispatcher().runEvent([&] { out.show(); });
    QApplication::processEvents();
    auto* state = qobject_cast<QLabel*>(viewOf(out)->widgetFor(out.StateLabel[0]));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->text() == QString::fromUtf8("откл"); },
                                test::kEventWaitMs));
    EXPECT_TRUE(state->autoFillBackground());
    EXPECT_EQ(state->palette().color(QPalette::Window), QColor(0, 0, 255));
}

}  // namespace
}  // namespace zeadc
