// The standard dialogs the program opens speak Russian, whatever the locale: the colour,
// font, open, save and print dialogs and the message boxes, each opened the way the
// operator opens it. And what the operator reads in them is not cut off.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "qt/App.h"
#include "qt/IndicatorView.h"
#include "settings/Unit11.h"
#include "settings/Unit5.h"
#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

// Words that read the same in a Russian interface.
const QStringList kSameInRussian = {"HTML", "PDF", "RGB", "HSV", "CMYK", "ICC"};

// The texts of a dialog's buttons, labels, group titles, tabs and column headers that hold
// a word in Latin letters.
QStringList englishTexts(const QWidget& dialog) {
    // Visibility is asked relative to the dialog, so parts hidden inside it, such as the labels on
    // a tab page that is not current, are left out even when the dialog itself is not on screen.
    QStringList texts;
    for (const auto* b : dialog.findChildren<QAbstractButton*>())
        if (b->isVisibleTo(&dialog)) texts << b->text();
    for (const auto* l : dialog.findChildren<QLabel*>())
        if (l->isVisibleTo(&dialog)) texts << l->text();
    for (const auto* g : dialog.findChildren<QGroupBox*>())
        if (g->isVisibleTo(&dialog)) texts << g->title();
    // The title of a hidden page can still be read on its tab, so the tabs are taken without
    // regard to the current one.
    for (const auto* t : dialog.findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
    for (const auto* h : dialog.findChildren<QHeaderView*>())
        if (h->isVisibleTo(&dialog) && h->model())
            for (int i = 0; i < h->count(); ++i)
                texts << h->model()->headerData(i, h->orientation()).toString();
    // Two letters make a word: a lone Latin letter passes, and Cyrillic letters are outside the
    // range.
    static const QRegularExpression word("[A-Za-z]{2,}");
    QStringList english;
    for (QString text : texts) {
        // The mnemonic mark would split a word: "O&K" holds just two single letters and would
        // pass, while "OK" is caught.
        text.remove('&');
        for (auto m = word.globalMatch(text); m.hasNext();)
            if (!kSameInRussian.contains(m.next().captured())) {
                // The whole text is reported once, at its first foreign word. The comparison minds
                // case: in "PDF (*.pdf)" the first word is accepted and "pdf" is not.
                english << text;
                break;
            }
    }
    return english;
}

class RussianDialogs : public test::QtAppTest {
  protected:
    // Runs open, which opens a modal dialog; look runs on the dialog once it shows, and the
    // dialog is then cancelled.
    void whileOpen(const std::function<void()>& open, const std::function<void(QDialog&)>& look) {
        // Set before look runs, so later ticks return at once and look runs one time per call.
        bool seen = false;
        // open does not return while its modal dialog is up, so the dialog has to be reached from
        // a timer that fires in the dialog's own event loop.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (seen || !dialog || !dialog->isVisible()) return;
            seen = true;
            // Lets pending layout and paint events through before look measures anything.
            QApplication::processEvents();
            look(*dialog);
            // For a person to look at, only when asked.
            if (const char* folder = std::getenv("ZEADC_SCREENSHOT_DIR")) {
                (void)QTest::qWaitForWindowExposed(dialog);
                const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
                // The counter keeps apart several dialogs of one test: the first is saved as
                // "zeadc-ColourDialog-1.png", a second would end in "-2.png".
                dialog->grab().save(QString::fromLocal8Bit(folder) + "/zeadc-" + test + "-" +
                                    QString::number(++shots_) + ".png");
            }
            // Ends the dialog's event loop, which lets open return. A failed ASSERT in look leaves
            // just that function, so this line is still reached and the test does not hang.
            dialog->reject();
        });
        // Has to come before open, which blocks.
        poll.start(10);
        open();
        EXPECT_TRUE(seen) << "no dialog opened";
    }
    void run(std::string_view command) {
        app->dispatcher().runEvent(app->project().command(command));
    }
    // The control's widget must be a button, as the cast is not checked. click() acts at once, so
    // this returns after the dialog it opened has closed.
    void press(Form& form, const Control& control) {
        FormView* view = viewOf(form);
        app->dispatcher().runEvent([&] { form.show(); });
        qobject_cast<QAbstractButton*>(view->widgetFor(control))->click();
    }
    void expectRussian(const std::function<void()>& open) {
        whileOpen(open, [](QDialog& d) {
            const QStringList english = englishTexts(d);
            EXPECT_TRUE(english.isEmpty()) << english.join(" | ").toStdString();
        });
    }

    int shots_ = 0;
};

TEST_F(RussianDialogs, ColourDialog) {
    expectRussian([&] {
        press(app->project().window<TForm5>(), app->project().window<TForm5>().SpeedButtons[6]);
    });
}

TEST_F(RussianDialogs, FontDialogOfAnIndicator) {
    TForm11& indicator = app->project().window<TForm11>(0);
    app->dispatcher().runEvent([&] { indicator.show(); });
    IndicatorView* view = nullptr;
    // Views are matched by the address of their form, so another indicator's view is not taken by
    // mistake.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* v = qobject_cast<IndicatorView*>(w); v && &v->form() == &indicator) view = v;
    ASSERT_NE(view, nullptr);
    expectRussian([&] { QTest::mouseClick(view->reading(), Qt::LeftButton); });
}

// In a working folder of a long name, with a picture in it, as an operator's may be.
class RoomyDialogs : public RussianDialogs {
  protected:
    // The folder is entered before the file is written, because the file's name is relative. The
    // content is 3000 filler bytes, enough to give the list a name and a size to show.
    void SetUp() override {
        RussianDialogs::SetUp();
        const auto folder = std::filesystem::u8path("Измерения стенда 3, цех 12, участок наладки");
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
        writeFileAtomic("03.15.08_14.05.09.bmp", std::string(3000, 'x'));
    }
};

TEST_F(RoomyDialogs, OpenAndSaveDialogsShowTheirColumnsWhole) {
    for (std::string_view command : {"N8Click", "N5Click"}) {
        SCOPED_TRACE(std::string(command));
        whileOpen(
            [&] { run(command); },
            [](QDialog& d) {
                const QStringList english = englishTexts(d);
                EXPECT_TRUE(english.isEmpty()) << english.join(" | ").toStdString();
                // Looked up by the object name that Qt's own file dialog gives its detailed list;
                // a native dialog would have no such child.
                auto* files = d.findChild<QTreeView*>("treeView");
                ASSERT_NE(files, nullptr);
                // The folder is read in the background.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return files->model()->rowCount(files->rootIndex()) > 0; },
                    test::kEventWaitMs));
                // Gives the view a chance to lay out its columns for the rows that have just
                // arrived.
                QApplication::processEvents();
                QHeaderView* header = files->header();
                int shown = 0;
                for (int i = 0; i < header->count(); ++i) {
                    if (header->isSectionHidden(i)) continue;
                    const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
                    // Starts at the title's width and grows to the widest cell: with a title of 40
                    // pixels and cells of 90 and 150, the column must be at least 150 wide.
                    // Margins are not counted.
                    int needed = header->fontMetrics().horizontalAdvance(title);
                    const QModelIndex folder = files->rootIndex();
                    for (int row = 0; row < files->model()->rowCount(folder); ++row)
                        needed = std::max(
                            needed, files->fontMetrics().horizontalAdvance(
                                        folder.model()->index(row, i, folder).data().toString()));
                    EXPECT_GE(header->sectionSize(i), needed) << title.toStdString();
                    shown += header->sectionSize(i);
                }
                // The visible columns must also fit side by side, otherwise the last would be
                // reached just by scrolling.
                EXPECT_LE(shown, files->viewport()->width());
            });
    }
}

TEST_F(RoomyDialogs, PrintDialogShowsTheWholeOutputPath) {
    whileOpen([&] { run("N9Click"); },
              [](QDialog& d) {
                  const QStringList english = englishTexts(d);
                  EXPECT_TRUE(english.isEmpty()) << english.join(" | ").toStdString();
                  const QLineEdit* path = nullptr;
                  // Other visible fields, such as a page range, are passed over by the file
                  // ending.
                  for (const auto* e : d.findChildren<QLineEdit*>())
                      if (e->isVisibleTo(&d) && e->text().endsWith(".pdf")) path = e;
                  ASSERT_NE(path, nullptr);
                  // Four pixels are kept free for the field's inner margins: with 300 pixels of
                  // contents the path may take at most 295.
                  EXPECT_LT(path->fontMetrics().horizontalAdvance(path->text()),
                            path->contentsRect().width() - 4)
                      << path->text().toStdString();
              });
}

TEST_F(RussianDialogs, ErrorBox) {
    // An error thrown inside an event ends up as a message box that is still open when runEvent
    // returns, so whileOpen is not needed and the box is searched for among the top-level windows.
    app->dispatcher().runEvent([] { throw AppError("Ошибка"); });
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    const QStringList english = englishTexts(*box);
    EXPECT_TRUE(english.isEmpty()) << english.join(" | ").toStdString();
    // Closed here so that the box does not stay open into the next test.
    box->close();
}

}  // namespace
}  // namespace zeadc
