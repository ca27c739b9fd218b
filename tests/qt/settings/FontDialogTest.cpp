// The font dialog a click on an indicator's reading opens: every way of cancelling it
// closes the whole dialog and changes nothing; "ОК" gives the reading the chosen face and
// size, and the chosen colour until the next tick.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/Unit1.h"
#include "qt/App.h"
#include "qt/IndicatorView.h"
#include "settings/Unit11.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

class IndicatorFontDialog : public test::QtAppTest {
  protected:
    TForm11& indicator() { return app->project().window<TForm11>(0); }

    // Clicks the reading and runs act on the font dialog once it shows, after choosing
    // another face, size and colour in it. True when that closed the whole dialog; one
    // left open is then closed here.
    bool closedBy(const std::function<void(QDialog&)>& act) {
        app->dispatcher().runEvent([&] { indicator().show(); });
        IndicatorView* view = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = qobject_cast<IndicatorView*>(w); v && &v->form() == &indicator())
                view = v;
        EXPECT_NE(view, nullptr);
        if (!view) return false;
        QPointer<QDialog> acted;
        bool done = false;
        bool leftOpen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!done) {
                if (!dialog || !dialog->isVisible()) return;
                done = true;
                acted = dialog;
                auto* pane = dialog->findChild<QFontDialog*>();
                pane->setCurrentFont(QFont("DejaVu Serif", 30));
                auto* colours =
                    dialog->findChild<QComboBox*>(QString(), Qt::FindDirectChildrenOnly);
                colours->setCurrentIndex(colours->findText(QString::fromUtf8("Красный")));
                act(*dialog);
                return;
            }
            // What the operator did has run by now: the dialog is gone or still there.
            if (acted && acted->isVisible()) {
                leftOpen = true;
                acted->reject();
            }
        });
        poll.start(10);
        QTest::mouseClick(view->reading(), Qt::LeftButton);
        return done && !leftOpen;
    }
    static QPushButton* button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
        return dialog.findChild<QDialogButtonBox*>()->button(which);
    }
};

TEST_F(IndicatorFontDialog, EscapeTheCloseBoxAndCancelCloseItAllAndChangeNothing) {
    const struct {
        const char* way;
        std::function<void(QDialog&)> act;
    } ways[] = {
        // Where the focus is when the dialog opens: in the font pane.
        {"Escape",
         [](QDialog& d) {
             QTest::keyClick(d.findChild<QFontDialog*>()->findChild<QLineEdit*>(), Qt::Key_Escape);
         }},
        {"close box",
         [](QDialog& d) {
             QCloseEvent close;
             QSpontaneKeyEvent::setSpontaneous(&close);
             QApplication::instance()->notify(&d, &close);
         }},
        {"Отмена", [](QDialog& d) { button(d, QDialogButtonBox::Cancel)->click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const Font before = indicator().Label1.font();
        EXPECT_TRUE(closedBy(way.act));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(indicator().Label1.font() == before);
    }
}

TEST_F(IndicatorFontDialog, OkGivesFaceAndSizeAndTheColourUntilTheNextTick) {
    ASSERT_TRUE(closedBy([](QDialog& d) {
        EXPECT_EQ(button(d, QDialogButtonBox::Ok)->text(), QString::fromUtf8("ОК"));
        button(d, QDialogButtonBox::Ok)->click();
    }));
    const Font chosen = indicator().Label1.font();
    EXPECT_EQ(chosen.name, "DejaVu Serif");
    EXPECT_EQ(chosen.size, 30);
    EXPECT_EQ(chosen.color, rgb(255, 0, 0));

    TForm1& main = app->project().window<TForm1>();
    app->dispatcher().runEvent([&] { main.N23Click(); });
    app->dispatcher().runTimer([&] { main.Timer2.expire(); });
    app->dispatcher().runEvent([&] { main.N3Click(); });
    EXPECT_EQ(indicator().Label1.font().color, app->project().state.ChannelColor[0]);
    EXPECT_EQ(indicator().Label1.font().name, "DejaVu Serif");
    EXPECT_EQ(indicator().Label1.font().size, 30);
}

}  // namespace
}  // namespace zeadc
