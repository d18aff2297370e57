#include "Application.h"
#include "Exception.h"
#include "TMessageForm.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using platform::App;
using platform::TMessageForm;
using platform::TMsgDlgBtn;
using platform::TMsgDlgType;
using testsupport::ModalDriver;

QString LabelText(QWidget* window) {
    return window->findChild<QLabel*>(QStringLiteral("Message"))->text();
}

TEST(MessageDialogs, ErrorDialogShowsEachCarriageReturnAsALineBreak) {
    ModalDriver driver;
    QString shown;
    int buttons = 0;
    TMessageForm::Icon icon = TMessageForm::Icon::None;
    driver.Expect([&](QWidget* window) {
        shown = LabelText(window);
        buttons = static_cast<int>(window->findChildren<QPushButton*>().size());
        icon = qobject_cast<TMessageForm*>(window)->IconKind();
        testsupport::PressButton(QStringLiteral("OK"))(window);
    });
    const int result =
        platform::MessageDlg("one\rtwo\rthree", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    EXPECT_EQ(result, platform::mrOk);
    EXPECT_EQ(shown, QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(icon, TMessageForm::Icon::Stop);
    ASSERT_EQ(driver.Texts().size(), 1u);
    EXPECT_EQ(driver.Texts()[0], "one\rtwo\rthree");
    EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Erreur");
}

TEST(MessageDialogs, ConfirmationAnswers) {
    const struct {
        const char* what;
        ModalDriver::Action action;
        int result;
    } cases[] = {
        {"Oui clicked", testsupport::PressButton(QStringLiteral("&Oui")), platform::mrYes},
        {"Non clicked", testsupport::PressButton(QStringLiteral("&Non")), platform::mrNo},
        {"Enter", testsupport::PressKey(Qt::Key_Return), platform::mrYes},
        {"Esc", testsupport::PressKey(Qt::Key_Escape), platform::mrNo},
        {"close box", testsupport::CloseWindow(), platform::mrCancel},
    };
    for (const auto& c : cases) {
        ModalDriver driver;
        driver.Expect(c.action);
        EXPECT_EQ(platform::MessageDlg("Voulez-vous ?", TMsgDlgType::mtConfirmation,
                                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
                  c.result)
            << c.what;
        EXPECT_EQ(driver.Seen().at(0), "platform::TMessageForm: Confirmation") << c.what;
    }
}

TEST(MessageDialogs, PlainMessageBoxIsCaptionedWithTheTitle) {
    ModalDriver driver;
    TMessageForm::Icon icon = TMessageForm::Icon::Stop;
    driver.Expect([&](QWidget* window) {
        icon = qobject_cast<TMessageForm*>(window)->IconKind();
        window->close();
    });
    platform::ShowMessage("Mot de passe invalide");
    EXPECT_EQ(driver.Seen().at(0), "platform::TMessageForm: Ziruduverur AV");
    EXPECT_EQ(icon, TMessageForm::Icon::None);
    EXPECT_EQ(driver.Texts().at(0), "Mot de passe invalide");
}

TEST(Application, GuardShowsWhatEscapesInTheDefaultErrorBox) {
    ModalDriver driver;
    TMessageForm::Icon icon = TMessageForm::Icon::None;
    driver.Expect([&](QWidget* window) {
        icon = qobject_cast<TMessageForm*>(window)->IconKind();
        testsupport::PressButton(QStringLiteral("OK"))(window);
    });
    bool after = false;
    App().Guard([] { throw platform::EInOutError(ENOSPC); });
    after = true;
    EXPECT_TRUE(after);
    EXPECT_EQ(driver.Seen().at(0), "platform::TMessageForm: Ziruduverur AV");
    EXPECT_EQ(driver.Texts().at(0), "Disk full");
    EXPECT_EQ(icon, TMessageForm::Icon::Stop);
}

TEST(Application, ModalShowingsEndAtOnceWhileTerminating) {
    App().Terminate();
    ModalDriver driver; // nothing may wait for the user
    EXPECT_EQ(platform::MessageDlg("x", TMsgDlgType::mtConfirmation,
                                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
              platform::mrCancel);
    platform::ShowMessage("y");
    EXPECT_TRUE(driver.Seen().empty());
    App().Initialize();
    App().SetTitle("Ziruduverur AV");
}

TEST(Application, TerminateEndsARunningModalShowing) {
    ModalDriver driver;
    driver.Expect([](QWidget*) { App().Terminate(); });
    EXPECT_EQ(platform::MessageDlg("x", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}),
              platform::mrCancel);
    EXPECT_TRUE(App().Terminated());
    App().Initialize();
    App().SetTitle("Ziruduverur AV");
}

} // namespace
