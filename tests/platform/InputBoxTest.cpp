// The input box, driven as a user drives it: typed into, closed by its buttons, its keys and
// its close box.
#include "Application.h"
#include "TInputForm.h"
#include "TestSupport.h"
#include "WindowLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>

namespace {

using platform::TInputForm;
using testsupport::ModalDriver;

// Types `text` into the control with the focus, then presses `key` there.
ModalDriver::Action TypeThen(const QString& text, Qt::Key key,
                             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Text and key are captured by value because the action runs later, once TypeThen has
    // returned. The entry opens all selected, so the first character typed replaces it: "12" over
    // "5" gives "12", not "512".
    return [text, key, modifiers](QWidget* window) {
        QTest::keyClicks(window->focusWidget(), text);
        QTest::keyClick(window->focusWidget(), key, modifiers);
    };
}

TEST(InputBox, OpensCentredWithTheEntryAllSelectedAndOKAsDefault) {
    ModalDriver driver;
    // Set near the end of the action, so an action that never ran, or that left early at the
    // ASSERT, fails the test. A failed ASSERT leaves only the lambda, not the test itself.
    bool checked = false;
    driver.Expect([&](QWidget* window) {
        auto* form = qobject_cast<TInputForm*>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Sélection d'une page de 1 à 12"));
        EXPECT_EQ(form->Prompt->text(), QStringLiteral("Aller à la page >>"));
        EXPECT_EQ(form->Edit->text(), QStringLiteral("5"));
        EXPECT_EQ(form->Edit->selectedText(), QStringLiteral("5"));
        EXPECT_EQ(form->focusWidget(), form->Edit);
        EXPECT_EQ(form->ButtonOK->text(), QStringLiteral("OK"));
        EXPECT_TRUE(form->ButtonOK->isDefault());
        EXPECT_EQ(form->ButtonCancel->text(), QStringLiteral("Annuler"));
        EXPECT_EQ(form->CancelButton(), form->ButtonCancel);
        EXPECT_EQ(form->findChildren<QPushButton*>().size(), 2);
        EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        const QPoint centre = form->screen()->availableGeometry().center();
        // Adds the horizontal and the vertical distance between the two centres, so the box may be
        // off by two pixels in all.
        EXPECT_LE((form->frameGeometry().center() - centre).manhattanLength(), 2);
        // The whole caption can be read.
        EXPECT_GE(form->width(), platform::CaptionRoom(form));
        checked = true;
        // Return in the edit presses the default button, OK, which closes the box and lets
        // InputBox return the untouched "5".
        QTest::keyClick(form->Edit, Qt::Key_Return);
    });
    EXPECT_EQ(platform::InputBox("Sélection d'une page de 1 à 12", "Aller à la page >>", "5"), "5");
    EXPECT_TRUE(checked);
}

TEST(InputBox, OnlyOKGivesTheEditedText) {
    using testsupport::PressKeys;
    // Each case starts from the entry "5", all selected. Delete therefore empties it, while End
    // drops the selection and puts the cursor behind it, so that 7 gives "57". An emptied entry
    // confirmed with Enter is an answer of its own; a cancelled box gives back "5" whatever was
    // typed.
    const struct {
        const char* what;
        ModalDriver::Action action;
        std::string result;
    } cases[] = {
        {"typed, Enter", TypeThen(QStringLiteral("12"), Qt::Key_Return), "12"},
        {"typed, keypad Enter", TypeThen(QStringLiteral("12"), Qt::Key_Enter, Qt::KeypadModifier),
         "12"},
        {"typed, OK clicked",
         [](QWidget* window) {
             QTest::keyClicks(window->focusWidget(), QStringLiteral("abc"));
             testsupport::PressButton(QStringLiteral("OK"))(window);
         },
         "abc"},
        {"emptied, Enter", PressKeys({{Qt::Key_Delete}, {Qt::Key_Return}}), ""},
        {"End, typed, Enter", PressKeys({{Qt::Key_End}, {Qt::Key_7}, {Qt::Key_Return}}), "57"},
        {"typed, Esc", TypeThen(QStringLiteral("12"), Qt::Key_Escape), "5"},
        {"typed, Annuler clicked",
         [](QWidget* window) {
             QTest::keyClicks(window->focusWidget(), QStringLiteral("12"));
             testsupport::PressButton(QStringLiteral("Annuler"))(window);
         },
         "5"},
        {"typed, close box",
         [](QWidget* window) {
             QTest::keyClicks(window->focusWidget(), QStringLiteral("12"));
             // Closes the native window under the widget instead of pressing a button, so the
             // close box has a case apart from Annuler.
             window->windowHandle()->close();
         },
         "5"},
        // Enter presses the button that has the focus.
        {"typed, Tab, Tab, Enter",
         [](QWidget* window) {
             QTest::keyClicks(window->focusWidget(), QStringLiteral("12"));
             // Tab goes from the edit to OK and then to Annuler, so Return here cancels although
             // OK is the default button.
             PressKeys({{Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_Return}})(window);
         },
         "5"},
        {"typed, Tab, Enter",
         [](QWidget* window) {
             QTest::keyClicks(window->focusWidget(), QStringLiteral("12"));
             // One Tab stops on OK, so Return confirms.
             PressKeys({{Qt::Key_Tab}, {Qt::Key_Return}})(window);
         },
         "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new driver for each case keeps its expected window apart from those of the other
        // cases.
        ModalDriver driver;
        driver.Expect(c.action);
        EXPECT_EQ(platform::InputBox("Titre", "Texte", "5"), c.result);
    }
}

TEST(InputBox, TheEditTakesAtMost255Characters) {
    // The form is never shown: the keys go straight to the edit, so no driver is needed.
    TInputForm form("Titre", "Texte", "");
    QTest::keyClicks(form.Edit, QString(300, QLatin1Char('a')));
    EXPECT_EQ(form.Edit->text(), QString(255, QLatin1Char('a')));

    // Of a paste that goes beyond, the part that fits stays, whole characters only; what
    // follows the cursor stays too.
    const QString face = QStringLiteral("\U0001F600");
    form.Edit->setText(QString(250, QLatin1Char('b')) + QStringLiteral("zz"));
    form.Edit->setCursorPosition(250);
    // The limit counts whole characters, not UTF-16 units. The edit holds 252 characters, so three
    // more fit: two faces and "c". The rest of the paste is dropped, and "zz" behind the cursor is
    // kept.
    form.Edit->insert(face + face + QStringLiteral("cd") + face + QStringLiteral("ef"));
    EXPECT_EQ(form.Edit->text(), QString(250, QLatin1Char('b')) + face + face +
                                     QStringLiteral("c") + QStringLiteral("zz"));
    // The cursor position counts UTF-16 units: two for each face and one for "c" make 5.
    EXPECT_EQ(form.Edit->cursorPosition(), 250 + 5);
    form.Edit->setText(QString(254, QLatin1Char('b')));
    form.Edit->end(false);
    // One character is left, and the first face takes it although it is two units long, which
    // makes 256 units in all.
    form.Edit->insert(face + face);
    EXPECT_EQ(form.Edit->text(), QString(254, QLatin1Char('b')) + face);
    // An entry given longer keeps its first 255 characters.
    TInputForm given("Titre", "Texte", std::string(300, '7'));
    EXPECT_EQ(given.Value(), std::string(255, '7'));
}

// A modal window of ours ends at once when the application terminates, and one that would
// start then never shows: the entry stays as it was.
TEST(InputBox, TheApplicationTerminatingGivesTheEntryBack) {
    {
        ModalDriver driver;
        driver.Expect([](QWidget* window) {
            QTest::keyClicks(window->focusWidget(), QStringLiteral("12"));
            platform::App().Terminate();
        });
        // The "12" typed before Terminate is dropped, as with a cancelled box.
        EXPECT_EQ(platform::InputBox("Titre", "Texte", "5"), "5");
    }
    {
        ModalDriver driver; // expects no window
        // The application is still terminating from the block above; this call depends on that
        // state.
        EXPECT_EQ(platform::InputBox("Titre", "Texte", "5"), "5");
    }
    // Ends the terminating state, which would otherwise make modal windows of later tests end at
    // once.
    platform::App().Initialize();
}

} // namespace
