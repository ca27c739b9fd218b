/*
 * Drives a history window offscreen or on screen with real Qt events and checks the form's state
 * behind it, the chart and the text read out. The fixture writes one day's file with two runs,
 * then opens the window, so the list already holds that day when a test begins. Tests call openDay
 * before they touch the chart, because the spans, rows and marks they check come from a day that
 * has been read. Mouse and wheel events go to the chart, and their effect is read back from the
 * form's span or the view's labels.
 */
#include "qt/HistoryView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>

#include "history/HistoryFiles.h"
#include "journal/JournalEvent.h"
#include "support/QtTestApp.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"

namespace zeadc::test {
namespace {

class HistoryViewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensureQApplication(); }
    HistoryViewTest() {
        setDecimalSeparator(',');
        h.clock.set(at(2008, 3, 15, 12));
        std::vector<std::vector<std::string>> runs(2);
        // One row each 10 s from 3600 to 7190 makes 360 rows; the second run's 100 rows bring the
        // day to the 460 the tests expect.
        for (int s = 3600; s < 7200; s += 10)
            runs[0].push_back(writerRow({s, std::to_string(s % 7)}));
        for (int s = 36000; s < 36100; ++s) runs[1].push_back(writerRow({s, "-1,5", "5", 0b11}));
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // HistoryClick looks for it.
        std::ofstream(kDayName, std::ios::binary) << dayFile(runs);
        view.resize(1000, 600);
        form.HistoryClick();
    }
    // Chooses the day in the list and waits for it to be read.
    void openDay() {
        view.fileList().setCurrentRow(0);
        form.waitForJob();
        view.pollNow();
    }
    void send(QEvent& e) { QApplication::sendEvent(&view.chart(), &e); }
    // As in Qt, `button` is the one that caused the event and `held` those down after it: a move
    // passes no `button`, a release no `held`. The x is in chart coordinates.
    void mouse(QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
        const QPointF at(x, view.chart().plotRect().center().y());
        QMouseEvent e(type, at, view.chart().mapToGlobal(at), button, held, keys);
        send(e);
    }

    // Members are built in this order and destroyed in reverse: the folder exists before anything
    // uses files, and the view goes before the form and dispatcher it was given.
    TempWorkDir dir;
    WindowHarness h;
    TFormHistory form{h.ctx};
    HistoryView view{form, h.dispatcher};
};

TEST_F(HistoryViewTest, ShowsTheFilesAndTheDayChosen) {
    EXPECT_TRUE(view.isVisible());
    ASSERT_EQ(view.fileList().count(), 1);
    EXPECT_TRUE(view.fileList().item(0)->text().startsWith(QString::fromUtf8("15.03.2008")));
    openDay();
    EXPECT_EQ(form.rows().size(), 460u);
    EXPECT_EQ(view.statusLine().text(), QString::fromUtf8("460 строк, запусков: 2."));
    const QImage shown = view.chart().grab().toImage();
    EXPECT_FALSE(shown.isNull());
    // The window's close box hides it, as the other windows' do.
    view.close();
    EXPECT_FALSE(form.visible());
}

TEST_F(HistoryViewTest, ADayThatCannotBeReadGivesTheListBackToTheDayShown) {
    // The name puts the month before the day, so this is 14 March, listed below the 15th as row 1.
    const std::string gone = "Детализация_03.14.08.txt";
    std::ofstream(gone) << "";
    form.HistoryClick();
    view.close();
    form.HistoryClick();  // shown again: the list as the folder stands
    ASSERT_EQ(view.fileList().count(), 2);
    openDay();
    // Removed only after the list was filled, so row 1 still offers a file that can no longer be
    // opened.
    std::filesystem::remove(gone);
    view.fileList().setCurrentRow(1);
    form.waitForJob();
    view.pollNow();
    EXPECT_EQ(form.openPath(), kDayName);
    EXPECT_EQ(view.fileList().currentRow(), 0);
    EXPECT_EQ(form.rows().size(), 460u);
}

TEST_F(HistoryViewTest, TheWheelZoomsAroundThePointerAndDraggingPans) {
    openDay();
    form.setSpan(3600, 7200);
    const int x = view.chart().xOf(5400);
    // An angle of 120 is one wheel notch. It shrinks the span from 3600 s to 2880 s; 5400 is the
    // middle, so the centre stays there, give or take the rounding to a whole pixel.
    QWheelEvent wheel(QPointF(x, 100), view.chart().mapToGlobal(QPointF(x, 100)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    send(wheel);
    EXPECT_NEAR((form.from() + form.to()) / 2, 5400, 30);
    EXPECT_NEAR(form.to() - form.from(), 3600 * 0.8, 1e-6);

    const double from = form.from(),
                 perPixel = (form.to() - form.from()) / view.chart().plotRect().width();
    mouse(QEvent::MouseButtonPress, 500, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, 400, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 400, Qt::LeftButton, Qt::NoButton);
    // Dragging left shows later times: on a plot 900 pixels wide, 2880 s is 3.2 s a pixel, so 100
    // pixels move the start by 320 s.
    EXPECT_NEAR(form.from(), from + 100 * perPixel, 1e-6);
}

TEST_F(HistoryViewTest, ARangeDraggedIsShownAndADoubleClickShowsTheWholeDay) {
    openDay();
    // Read before the drag, since the same pixels stand for other times once the span changes.
    const double a = view.chart().timeAt(300), b = view.chart().timeAt(600);
    mouse(QEvent::MouseButtonPress, 300, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, 600, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, 600, Qt::RightButton, Qt::NoButton);
    EXPECT_NEAR(form.from(), a, 1e-6);
    EXPECT_NEAR(form.to(), b, 1e-6);
    mouse(QEvent::MouseButtonDblClick, 400, Qt::LeftButton, Qt::LeftButton);
    // The day's rows run from 3600 to 36099; the strict comparisons require some room on both
    // sides.
    EXPECT_LT(form.from(), 3600);
    EXPECT_GT(form.to(), 36099);
}

TEST_F(HistoryViewTest, TheCursorReadsOutTheNearestRow) {
    openDay();
    form.setSpan(36000, 36100);
    // Rows here are 1 s apart, so 36050.2 is nearest to 36050, which is 10:00:50.
    mouse(QEvent::MouseMove, view.chart().xOf(36050.2), Qt::NoButton, Qt::NoButton);
    const QString text = view.readout().text();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("10:00:50,000  запуск 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("К1 -1,5000"))) << text.toStdString();
    // The outputs read from the lowest bit, so 0b11 shows as 110000.
    EXPECT_TRUE(text.contains(QString::fromUtf8("выходы 110000"))) << text.toStdString();
}

TEST_F(HistoryViewTest, TheChartsPictureIsWhatTheOperatorSees) {
    openDay();
    const Picture p = view.chartPicture();
    EXPECT_EQ(p.width, view.chart().width());
    EXPECT_EQ(p.height, view.chart().height());
    // isHidden looks at the bar's own state, so a hidden parent could not make this pass.
    EXPECT_TRUE(view.findChild<QProgressBar*>()->isHidden());
}

TEST_F(HistoryViewTest, TheDaysEventsAreMarkedUnderTheTimeAxisAndReadOut) {
    h.clock.set(at(2008, 3, 16, 12));  // another day: its journal read from the file
    const JournalEvent lost{at(2008, 3, 15, 1, 30), EventKind::LinkLost, 0, "Нет связи с АЦП"};
    const JournalEvent above{at(2008, 3, 15, 1, 45), EventKind::BandAbove, 3,
                             "Канал 3: выше MAX 4,9"};
    std::ofstream("Журнал_03.15.08.txt", std::ios::binary)
        << journalLineBytes(lost) + journalLineBytes(above);
    openDay();
    form.setSpan(3600, 7200);
    QCheckBox* box = nullptr;
    for (QCheckBox* c : view.findChildren<QCheckBox*>())
        if (c->text() == QString::fromUtf8("События")) box = c;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());

    const QRect strip = view.chart().marksRect();
    EXPECT_GT(strip.top(), view.chart().plotRect().bottom());
    QImage shown = view.chart().grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Seconds of the day: 01:30 is 5400 and 01:45 is 6300, both inside the span set above.
    for (const auto& [t, group] :
         {std::pair{5400.0, MarkGroup::Link}, {6300.0, MarkGroup::Alarm}}) {
        const int x = view.chart().xOf(t);
        EXPECT_EQ(shown.pixel(x, strip.top()), markColour(group)) << t;
        // Eight pixels aside the colour must be gone, which keeps a mark narrow enough to point at
        // one moment.
        EXPECT_NE(shown.pixel(x + 8, strip.top()), markColour(group)) << t;
    }
    EXPECT_NE(shown.pixel(view.chart().xOf(4500), strip.top()), markColour(MarkGroup::Link));

    // The cursor near a mark names the event under the row's values.
    mouse(QEvent::MouseMove, view.chart().xOf(6300) + 2, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(view.readout().text().endsWith(
        QString::fromUtf8("\nсобытие 01:45:00  Канал 3: выше MAX 4,9")))
        << view.readout().text().toStdString();
    // Forty pixels is out of the mark's reach, while the two pixels above were within it.
    mouse(QEvent::MouseMove, view.chart().xOf(6300) + 40, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(view.readout().text().contains(QString::fromUtf8("событие")));

    // Switched off: no strip, nothing named.
    const int plotHeight = view.chart().plotRect().height();
    box->setChecked(false);
    EXPECT_FALSE(form.eventsShown());
    EXPECT_TRUE(view.chart().marksRect().isEmpty());
    // The plot takes over the height the strip gave up.
    EXPECT_GT(view.chart().plotRect().height(), plotHeight);
    mouse(QEvent::MouseMove, view.chart().xOf(6300), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(view.readout().text().contains(QString::fromUtf8("событие")));
}

}  // namespace
}  // namespace zeadc::test
