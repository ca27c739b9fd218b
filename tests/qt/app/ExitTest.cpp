#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "platform/Conversions.h"
#include "platform/Files.h"
#include "qt/App.h"
#include "settings/SettingsRecord.h"
#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

// Every way of closing the main window runs the exit command.
class ExitWays : public test::QtAppTest {
  protected:
    // Events until the exit has run (a signal arrives through the event loop).
    void processUntilQuit() {
        test::waitFor([&] { return app->shell().quitRequested(); });
    }
};

TEST_F(ExitWays, TheCloseBoxWritesTheSettingsAndEnds) {
    app->project().state.FullScaleEdit.setText("24");
    EXPECT_FALSE(app->mainView().close());  // the exit ends the program, not the close event
    EXPECT_TRUE(app->shell().quitRequested());
    EXPECT_EQ(decodeSettings(readWholeFile(kSettingsFileName)).FullScaleVolts, 24);
}

TEST_F(ExitWays, WhenTheSettingsCannotBeWrittenTheWindowStaysAndSaysWhy) {
    std::filesystem::create_directory(kSettingsFileName);
    app->mainView().close();
    EXPECT_FALSE(app->shell().quitRequested());
    EXPECT_TRUE(app->mainView().isVisible());
    ASSERT_EQ(app->boxes().openTexts().size(), 1u);
    EXPECT_NE(app->boxes().openTexts()[0].find("Это папка"), std::string::npos);
}

TEST_F(ExitWays, TerminationSignalsRunTheExit) {
    for (int s : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(s);
        std::filesystem::remove(kSettingsFileName);
        ::raise(s);
        processUntilQuit();
        EXPECT_TRUE(app->shell().quitRequested());
        EXPECT_TRUE(fileExists(kSettingsFileName));
        app.reset();
        app = std::make_unique<App>();
    }
}

// A signal that comes while a question box waits for its answer ends the program all the
// same: the question is answered "Нет", and so is any the exit itself would ask.
TEST_F(ExitWays, ASignalWhileAQuestionIsOpenAnswersItAndEnds) {
    app->boxes().onAsk = [](QMessageBox&) { QTimer::singleShot(0, [] { ::raise(SIGTERM); }); };
    EXPECT_EQ(app->boxes().ask("Записать?"), Answer::No);
    processUntilQuit();
    EXPECT_TRUE(app->shell().quitRequested());
    EXPECT_TRUE(fileExists(kSettingsFileName));
    app->boxes().onAsk = [](QMessageBox&) { ADD_FAILURE() << "asked after the signal"; };
    EXPECT_EQ(app->boxes().ask("Записать?"), Answer::No);
}

// The question asked before writing over a settings file that could not be read.
TEST_F(ExitWays, TheQuestionBoxAsksInRussianAndReturnsTheChoice) {
    const std::pair<QMessageBox::StandardButton, Answer> choices[] = {
        {QMessageBox::Yes, Answer::Yes},
        {QMessageBox::No, Answer::No},
        {QMessageBox::Cancel, Answer::Cancel}};
    for (const auto& [button, answer] : choices) {
        QStringList captions;
        app->boxes().onAsk = [&captions, button = button](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons()) captions << b->text();
            QTimer::singleShot(0, box.button(button), &QAbstractButton::click);
        };
        EXPECT_EQ(app->boxes().ask("Записать?"), answer);
        captions.sort();
        EXPECT_EQ(captions, QStringList({"Да", "Нет", "Отмена"}));
    }
}

}  // namespace
}  // namespace zeadc
