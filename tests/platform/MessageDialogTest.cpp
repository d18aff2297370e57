/*
 * Drives modal windows from inside their own event loop and checks what they show and answer. A
 * test queues an action on a ModalDriver and calls something that blocks on a dialog; the action
 * inspects the window and ends it, and the test then compares the result with the captions and
 * texts the driver recorded. Further tests cover access keys, the look of focused buttons, and
 * exceptions that end in an error box instead of leaving a handler. The application object is
 * shared, so tests that terminate it or take away its message function call Initialize afterwards.
 */
#include "Application.h"
#include "Exception.h"
#include "ProgramIdentity.h"
#include "TDialog.h"
#include "TMessageForm.h"
#include "TestSupport.h"
#include "WindowLayout.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using platform::App;
using platform::TMessageForm;
using platform::TMsgDlgBtn;
using platform::TMsgDlgType;
using testsupport::ModalDriver;

// The window must hold a QLabel whose object name is "Message"; findChild gives null for one that
// does not.
QString LabelText(QWidget* window) {
    return window->findChild<QLabel*>(QStringLiteral("Message"))->text();
}

TEST(MessageDialogs, ErrorDialogShowsEachCarriageReturnAsALineBreak) {
    ModalDriver driver;
    QString shown;
    int buttons = 0;
    // Starts as a value the test does not expect, so that Stop can only come from the box.
    TMessageForm::Icon icon = TMessageForm::Icon::None;
    driver.Expect([&](QWidget* window) {
        // Everything is copied out while the box is open, since the box is looked at only from
        // inside this action.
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
    // The driver records the message with its carriage returns as it was passed; only the label
    // has line feeds.
    EXPECT_EQ(driver.Texts()[0], "one\rtwo\rthree");
    // An entry of Seen is the class name of the window, a colon and its caption.
    EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Erreur");
}

TEST(MessageDialogs, ConfirmationAnswers) {
    using testsupport::PressKeys;
    // Focus starts on Oui, the default button; one Tab moves it to Non and a second brings it
    // back. With no cancel button in the box, Esc answers mrNo, whereas the close box answers
    // mrCancel, a result that neither button gives.
    const struct {
        const char* what;
        ModalDriver::Action action;
        int result;
    } cases[] = {
        {"Oui clicked", testsupport::PressButton(QStringLiteral("&Oui")), platform::mrYes},
        {"Non clicked", testsupport::PressButton(QStringLiteral("&Non")), platform::mrNo},
        {"Enter", PressKeys({{Qt::Key_Return}}), platform::mrYes},
        {"keypad Enter", PressKeys({{Qt::Key_Enter, Qt::KeypadModifier}}), platform::mrYes},
        // Enter presses the button that has the focus.
        {"Tab, Enter", PressKeys({{Qt::Key_Tab}, {Qt::Key_Return}}), platform::mrNo},
        {"Tab, Tab, Enter", PressKeys({{Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_Return}}),
         platform::mrYes},
        {"Tab, Space", PressKeys({{Qt::Key_Tab}, {Qt::Key_Space}}), platform::mrNo},
        {"Esc", PressKeys({{Qt::Key_Escape}}), platform::mrNo},
        {"Tab, Esc", PressKeys({{Qt::Key_Tab}, {Qt::Key_Escape}}), platform::mrNo},
        // Access keys, alone and with Alt, wherever the focus is.
        {"n", PressKeys({{Qt::Key_N}}), platform::mrNo},
        {"o", PressKeys({{Qt::Key_O}}), platform::mrYes},
        {"Tab, o", PressKeys({{Qt::Key_Tab}, {Qt::Key_O}}), platform::mrYes},
        {"N", PressKeys({{Qt::Key_N, Qt::ShiftModifier}}), platform::mrNo},
        {"Alt+N", PressKeys({{Qt::Key_N, Qt::AltModifier}}), platform::mrNo},
        {"Alt+O", PressKeys({{Qt::Key_O, Qt::AltModifier}}), platform::mrYes},
        {"close box", testsupport::CloseWindow(), platform::mrCancel},
    };
    for (const auto& c : cases) {
        ModalDriver driver;
        driver.Expect(c.action);
        EXPECT_EQ(platform::MessageDlg("Voulez-vous ?", TMsgDlgType::mtConfirmation,
                                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
                  c.result)
            << c.what;
        // The caption comes from the dialog type, not from the application's title.
        EXPECT_EQ(driver.Seen().at(0), "platform::TMessageForm: Confirmation") << c.what;
    }
}

TEST(MessageDialogs, KeysThatPressNothingLeaveTheBoxOpen) {
    ModalDriver driver;
    bool stillOpen = false;
    driver.Expect([&](QWidget* window) {
        // Ctrl with an access key, or a letter that is none, is no answer.
        QTest::keyClick(window->focusWidget(), Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(window->focusWidget(), Qt::Key_X);
        // Read before Non is clicked. An N taken as an answer would also give mrNo, so the result
        // alone could not tell the two apart; this flag does.
        stillOpen = window->isVisible();
        testsupport::PressButton(QStringLiteral("&Non"))(window);
    });
    EXPECT_EQ(platform::MessageDlg("Voulez-vous ?", TMsgDlgType::mtConfirmation,
                                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
              platform::mrNo);
    EXPECT_TRUE(stillOpen);
}

// A dialog with an edit, as an input box is: "&Oui" the default button, "&Non" beside it.
class EditDialog : public platform::TDialog {
public:
    // The edit is created before the buttons and so comes first in the tab order. The dialog is
    // the parent of all three and deletes them.
    EditDialog() : edit(new QLineEdit(this)) {
        auto* yes = new QPushButton(QStringLiteral("&Oui"), this);
        auto* no = new QPushButton(QStringLiteral("&Non"), this);
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(yes);
        layout->addWidget(no);
        // The code given to done() ends the modal showing and is what ShowModal returns.
        connect(yes, &QPushButton::clicked, this, [this] { done(platform::mrYes); });
        connect(no, &QPushButton::clicked, this, [this] { done(platform::mrNo); });
        yes->setDefault(true);
        edit->setFocus();
    }
    QLineEdit* edit;
};

// The edit takes the letters; Alt with an access key still presses its button; Enter in the
// edit presses the default button; Esc without a cancel button answers as the close box.
TEST(Dialogs, KeysInADialogWithAnEdit) {
    // In the first case N and O are typed into the edit as "no" and press nothing, though both are
    // access keys here; only Alt+N then answers mrNo. The column `typed` is what the edit holds at
    // the end.
    const struct {
        const char* what;
        std::vector<testsupport::Key> keys;
        const char* typed;
        int result;
    } cases[] = {
        {"letters, Alt+N",
         {{Qt::Key_N}, {Qt::Key_O}, {Qt::Key_N, Qt::AltModifier}},
         "no",
         platform::mrNo},
        {"Enter", {{Qt::Key_O}, {Qt::Key_Return}}, "o", platform::mrYes},
        {"Esc", {{Qt::Key_Escape}}, "", platform::mrCancel},
    };
    for (const auto& c : cases) {
        // Declared outside the modal showing, so the edit can still be read once ShowModal has
        // returned.
        EditDialog dialog;
        ModalDriver driver;
        driver.Expect(testsupport::PressKeys(c.keys));
        EXPECT_EQ(App().ShowModal(&dialog), c.result) << c.what;
        EXPECT_EQ(dialog.edit->text().toStdString(), c.typed) << c.what;
    }
}

TEST(Dialogs, AccessKeyOfACaption) {
    // The access key is the character after a single "&", in upper case, so keys can be compared
    // without regard to case.
    EXPECT_EQ(platform::AccessKey(QStringLiteral("&Oui")), QLatin1Char('O'));
    EXPECT_EQ(platform::AccessKey(QStringLiteral("A&nnuler")), QLatin1Char('N'));
    EXPECT_EQ(platform::AccessKey(QStringLiteral("&écrire")), QChar(u'É'));
    // A doubled "&" is a literal ampersand and is passed over: the key is the "f" after the third
    // one.
    EXPECT_EQ(platform::AccessKey(QStringLiteral("Pierre && &fils")), QLatin1Char('F'));
    EXPECT_TRUE(platform::AccessKey(QStringLiteral("OK")).isNull());
    // A "&" at the very end has no character after it, so the caption has no access key, like one
    // without any "&".
    EXPECT_TRUE(platform::AccessKey(QStringLiteral("fin&")).isNull());
}

// The message boxes look like the windows: their font, and a fixed frame that offers no
// minimise or maximise, wide enough for the caption.
TEST(MessageDialogs, WindowsFontAndAFixedFrame) {
    QWidget window;
    // This window is never shown; it only receives the common dialog font, to compare with that of
    // the box.
    platform::UseDialogFont(&window);
    ModalDriver driver;
    QFont font;
    QSize minimum;
    QSize maximum;
    Qt::WindowFlags flags;
    int width = 0;
    int captionRoom = 0;
    driver.Expect([&](QWidget* box) {
        font = box->font();
        width = box->width();
        captionRoom = platform::CaptionRoom(box);
        minimum = box->minimumSize();
        maximum = box->maximumSize();
        flags = box->windowFlags();
        testsupport::PressButton(QStringLiteral("OK"))(box);
    });
    platform::ShowMessage("Mot de passe invalide");
    EXPECT_EQ(font, window.font());
    // Equal minimum and maximum sizes leave the user nothing to resize.
    EXPECT_EQ(minimum, maximum);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // However short the text, the box leaves room for its caption "Ziruduverur AV".
    EXPECT_GE(width, captionRoom);
    // The room for a caption is more than the width of its text alone, so the check above asks for
    // more than a box as wide as the words.
    EXPECT_GT(captionRoom, QFontMetrics(font).horizontalAdvance(QStringLiteral("Ziruduverur AV")));
}

// What a button looks like, as painted on the screen.
QImage Look(QWidget* button) {
    // Grabbing paints the widget in its present state, so two images differ when focus changes how
    // it is drawn.
    return button->grab().toImage();
}

TEST(ButtonFocus, TheFocusedButtonLooksFocused) {
    // A default button, as "Exporter" is, and a plain one.
    QWidget window;
    // The buttons belong to the window, which deletes them when the test ends.
    auto* exporter = new QPushButton(QStringLiteral("Exporter"), &window);
    auto* other = new QPushButton(QStringLiteral("Autre"), &window);
    exporter->setDefault(true);
    exporter->setGeometry(8, 8, 88, 25);
    other->setGeometry(8, 40, 88, 25);
    window.resize(110, 75);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only while its window is active, so without this wait the
    // hasFocus checks below could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    other->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(other->hasFocus());
    // These two images are the references: the default button without the focus and the plain one
    // with it.
    const QImage defaultUnfocused = Look(exporter);
    const QImage plainFocused = Look(other);
    exporter->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(exporter->hasFocus());
    // Moving the focus must change both buttons, the one that gains it and the one that loses it.
    EXPECT_NE(Look(exporter), defaultUnfocused);
    EXPECT_NE(Look(other), plainFocused);

    // The focus moved by the keyboard shows too.
    QTest::keyClick(exporter, Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    // With the focus gone again, Exporter must match its first image pixel for pixel, so nothing
    // of the focused look remains.
    EXPECT_EQ(Look(exporter), defaultUnfocused);
}

TEST(ButtonFocus, TheMessageBoxsButtonWithTheFocusLooksFocused) {
    ModalDriver driver;
    QImage yesFocused;
    QImage yesUnfocused;
    driver.Expect([&](QWidget* box) {
        auto* yes = qobject_cast<TMessageForm*>(box)->Button(TMsgDlgBtn::mbYes);
        yesFocused = Look(yes);
        // Tab moves the focus from Oui to Non, so the second image shows the same button without
        // it.
        QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
        yesUnfocused = Look(yes);
        testsupport::PressButton(QStringLiteral("&Non"))(box);
    });
    platform::MessageDlg("Voulez-vous ?", TMsgDlgType::mtConfirmation,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    EXPECT_NE(yesFocused, yesUnfocused);
}

TEST(MessageDialogs, PlainMessageBoxIsCaptionedWithTheTitle) {
    ModalDriver driver;
    // Starts as Stop, because the plain box is expected to have no icon.
    TMessageForm::Icon icon = TMessageForm::Icon::Stop;
    driver.Expect([&](QWidget* window) {
        icon = qobject_cast<TMessageForm*>(window)->IconKind();
        // ShowMessage returns nothing, so closing the window serves as well as pressing OK.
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
    // Guard catches the exception and shows its message in an error box, and returns once that box
    // is closed. The code ENOSPC becomes the text "Disk full".
    App().Guard([] { throw platform::EInOutError(ENOSPC); });
    // Reached only if nothing escapes from Guard.
    after = true;
    EXPECT_TRUE(after);
    EXPECT_EQ(driver.Seen().at(0), "platform::TMessageForm: Ziruduverur AV");
    EXPECT_EQ(driver.Texts().at(0), "Disk full");
    EXPECT_EQ(icon, TMessageForm::Icon::Stop);
}

TEST(Application, ModalShowingsEndAtOnceWhileTerminating) {
    // Terminate comes before any box is asked for, so the calls below start while the application
    // is already ending.
    App().Terminate();
    ModalDriver driver; // nothing may wait for the user
    // The answer is mrCancel although the box offers only Yes and No, so callers must be ready for
    // a result that none of their buttons gives.
    EXPECT_EQ(platform::MessageDlg("x", TMsgDlgType::mtConfirmation,
                                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
              platform::mrCancel);
    platform::ShowMessage("y");
    EXPECT_TRUE(driver.Seen().empty());
    App().Initialize();
    // The caption of plain and error boxes is the application's title, which other tests here
    // compare, so it is set again along with the rest of the state.
    App().SetTitle(platform::ApplicationName);
}

TEST(Application, TerminateEndsARunningModalShowing) {
    ModalDriver driver;
    // The action presses no button: Terminate alone has to end the loop that MessageDlg is waiting
    // in.
    driver.Expect([](QWidget*) { App().Terminate(); });
    EXPECT_EQ(platform::MessageDlg("x", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}),
              platform::mrCancel);
    // The state outlasts the box, which is why Initialize has to follow.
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
    // The clicked signal carries a bool that this handler does not take, so the connection has to
    // drop it. The -1 marks a call without a value.
    void Click(QObject* Sender) { calls.emplace_back(Sender, -1); }
    void Changed(QObject* Sender, int value) { calls.emplace_back(Sender, value); }
    void Fails(QObject*) { throw platform::Exception("Échec du gestionnaire"); }
};

TEST(ConnectGuarded, HandlersGetTheSenderAndTheSignalsLeadingArguments) {
    QPushButton button;
    QSpinBox spin;
    // Held by pointer so that it can be destroyed before the two senders.
    auto receiver = std::make_unique<Receiver>();
    platform::ConnectGuarded(&button, &QPushButton::clicked, receiver.get(), &Receiver::Click);
    platform::ConnectGuarded(&spin, &QSpinBox::valueChanged, receiver.get(), &Receiver::Changed);
    button.click();
    // A new spin box stands at 0, so setting 7 is a change and emits the signal once.
    spin.setValue(7);
    EXPECT_EQ(receiver->calls, (std::vector<std::pair<QObject*, int>>{{&button, -1}, {&spin, 7}}));
    // The connection ends with the receiver.
    receiver.reset();
    // These signals would reach a destroyed object if the connections outlived the receiver.
    button.click();
    spin.setValue(8);
}

TEST(ConnectGuarded, WhatAHandlerRaisesGoesToTheDefaultErrorBox) {
    QPushButton button;
    Receiver receiver;
    platform::ConnectGuarded(&button, &QPushButton::clicked, &receiver, &Receiver::Fails);
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    // The handler runs inside click(), so this call returns only after the error box has been
    // closed.
    button.click();
    ASSERT_EQ(driver.Texts().size(), 1u);
    EXPECT_EQ(driver.Texts()[0], "Échec du gestionnaire");
    EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Ziruduverur AV");
}

TEST(MessageDialogs, WithoutADialogTheTextGoesToStandardError) {
    // With no function to show a dialog, MessageDlg writes the text instead and answers mrCancel
    // at once.
    platform::SetMessageDlgFunction(nullptr);
    // Capturing has to start before the call, or the text would go to the real standard error.
    testing::internal::CaptureStderr();
    const int answer = platform::MessageDlg("Le fichier\rest introuvable.", TMsgDlgType::mtError,
                                            {TMsgDlgBtn::mbOK});
    const std::string written = testing::internal::GetCapturedStderr();
    // Called before the checks, so tests that follow find the application set up again whatever
    // the outcome here.
    App().Initialize();
    EXPECT_EQ(answer, platform::mrCancel);
    // The carriage return becomes a line feed, as in the box, and one more line feed ends the
    // message.
    EXPECT_EQ(written, "Le fichier\nest introuvable.\n");
}

} // namespace
