#include "Application.h"
#include "Exception.h"
#include "ProgramIdentity.h"
#include "TMessageForm.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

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
    App().SetTitle(platform::ApplicationName);
}

TEST(Application, TerminateEndsARunningModalShowing) {
    ModalDriver driver;
    driver.Expect([](QWidget*) { App().Terminate(); });
    EXPECT_EQ(platform::MessageDlg("x", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}),
              platform::mrCancel);
    EXPECT_TRUE(App().Terminated());
    App().Initialize();
    App().SetTitle(platform::ApplicationName);
}

} // namespace

namespace {

// An event handler's receiver, as a window is: the handler takes the sender first.
class Receiver : public QObject {
public:
    std::vector<std::pair<QObject*, int>> calls;
    void Click(QObject* Sender) { calls.emplace_back(Sender, -1); }
    void Changed(QObject* Sender, int value) { calls.emplace_back(Sender, value); }
    void Fails(QObject*) { throw platform::Exception("Échec du gestionnaire"); }
};

TEST(ConnectGuarded, HandlersGetTheSenderAndTheSignalsLeadingArguments) {
    QPushButton button;
    QSpinBox spin;
    auto receiver = std::make_unique<Receiver>();
    platform::ConnectGuarded(&button, &QPushButton::clicked, receiver.get(), &Receiver::Click);
    platform::ConnectGuarded(&spin, &QSpinBox::valueChanged, receiver.get(), &Receiver::Changed);
    button.click();
    spin.setValue(7);
    EXPECT_EQ(receiver->calls, (std::vector<std::pair<QObject*, int>>{{&button, -1}, {&spin, 7}}));
    // The connection ends with the receiver.
    receiver.reset();
    button.click();
    spin.setValue(8);
}

TEST(ConnectGuarded, WhatAHandlerRaisesGoesToTheDefaultErrorBox) {
    QPushButton button;
    Receiver receiver;
    platform::ConnectGuarded(&button, &QPushButton::clicked, &receiver, &Receiver::Fails);
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    button.click();
    ASSERT_EQ(driver.Texts().size(), 1u);
    EXPECT_EQ(driver.Texts()[0], "Échec du gestionnaire");
    EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Ziruduverur AV");
}

TEST(MessageDialogs, WithoutADialogTheTextGoesToStandardError) {
    platform::SetMessageDlgFunction(nullptr);
    testing::internal::CaptureStderr();
    const int answer = platform::MessageDlg("Le fichier\rest introuvable.", TMsgDlgType::mtError,
                                            {TMsgDlgBtn::mbOK});
    const std::string written = testing::internal::GetCapturedStderr();
    App().Initialize();
    EXPECT_EQ(answer, platform::mrCancel);
    EXPECT_EQ(written, "Le fichier\nest introuvable.\n");
}

} // namespace
