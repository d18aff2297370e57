#include "AccessPassword.h"
#include "Application.h"
#include "Exception.h"
#include "ExportWindowFixture.h"
#include "Exq7120.h"
#include "Exq7120a.h"
#include "Exq7120b.h"
#include "Settings.h"
#include "TMessageForm.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using testsupport::ModalDriver;
using testsupport::TypeInto;

// Watches the run for the export window: records whether it came on the screen, and closes
// it as its user would, so that the run ends.
class ExportWindowWatch {
public:
    ExportWindowWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (FormExport != nullptr && FormExport->isVisible() &&
                QApplication::activeModalWidget() == nullptr) {
                shown_ = true;
                FormExport->close();
            }
        });
        timer_.start(5);
    }
    bool Shown() const { return shown_; }

private:
    QTimer timer_;
    bool shown_ = false;
};

class StartupTest : public testsupport::ExportWindowTest {
protected:
    void SetUp() override {
        ExportWindowTest::SetUp();
        app::StoreAccessPassword("SECRET");
    }
    void TearDown() override {
        platform::AppSettings()->remove(QStringLiteral("Access/PasswordHash"));
        ExportWindowTest::TearDown();
    }
};

// Types into the password dialog, then ends it by a key or by its close box.
ModalDriver::Action Type(const QString& text, std::function<void(QWidget*)> end) {
    return [text, end](QWidget* window) {
        auto* dialog = qobject_cast<TFormPassword*>(window);
        ASSERT_NE(dialog, nullptr) << "not the password dialog";
        TypeInto(dialog->EditPassword, text);
        end(window);
    };
}

void PressEnter(QWidget* window) {
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
}

TEST_F(StartupTest, PasswordEntries) {
    const struct {
        const char* what;
        QString typed;
        std::function<void(QWidget*)> end;
        bool accepted;
    } cases[] = {
        {"lower case typed", QStringLiteral("secret"), PressEnter, true},
        {"keypad Enter", QStringLiteral("SECRET"),
         [](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Enter, Qt::KeypadModifier); },
         true},
        {"close box", QStringLiteral("Secret"), [](QWidget* w) { w->close(); }, true},
        {"blank before", QStringLiteral(" secret"), PressEnter, false},
        {"blank after", QStringLiteral("secret "), PressEnter, false},
        {"nothing typed", QString(), PressEnter, false},
        {"nothing typed, close box", QString(), [](QWidget* w) { w->close(); }, false},
        {"wrong", QStringLiteral("secrets"), PressEnter, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModalDriver driver;
        driver.Expect(Type(c.typed, c.end));
        if (!c.accepted) {
            driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
        }
        ExportWindowWatch watch;
        EXPECT_EQ(app::RunExq7120(), 0);
        EXPECT_EQ(watch.Shown(), c.accepted);
        ASSERT_EQ(driver.Seen().size(), c.accepted ? 1u : 2u);
        EXPECT_EQ(driver.Seen()[0], "TFormPassword: Mot de passe");
        if (!c.accepted) {
            EXPECT_EQ(driver.Seen()[1], "platform::TMessageForm: Ziruduverur AV");
            EXPECT_EQ(driver.Texts().back(), "Mot de passe invalide");
        }
    }
}

TEST_F(StartupTest, EntryIsShownAsAsterisksAndHeldInUpperCase) {
    ModalDriver driver;
    QString shown;
    QString held;
    driver.Expect([&](QWidget* window) {
        auto* dialog = qobject_cast<TFormPassword*>(window);
        TypeInto(dialog->EditPassword, QStringLiteral("secrét"));
        shown = dialog->EditPassword->displayText();
        held = dialog->EditPassword->text();
        dialog->close();
    });
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    app::RunExq7120();
    EXPECT_EQ(shown, QStringLiteral("******"));
    EXPECT_EQ(held, QStringLiteral("SECRÉT"));
}

TEST_F(StartupTest, EscapeAndEnterWithModifiersDoNotEndTheDialog) {
    ModalDriver driver;
    bool stillOpen = false;
    driver.Expect([&](QWidget* window) {
        auto* dialog = qobject_cast<TFormPassword*>(window);
        QTest::keyClicks(dialog->EditPassword, QStringLiteral("secret"));
        QTest::keyClick(dialog->EditPassword, Qt::Key_Escape);
        QTest::keyClick(dialog->EditPassword, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(dialog->EditPassword, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(dialog->EditPassword, Qt::Key_Return, Qt::AltModifier);
        QTest::keyClick(dialog->EditPassword, Qt::Key_Enter,
                        Qt::KeypadModifier | Qt::ShiftModifier);
        stillOpen = dialog->isVisible();
        QTest::keyClick(dialog->EditPassword, Qt::Key_Return);
    });
    ExportWindowWatch watch;
    app::RunExq7120();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(watch.Shown());
}

TEST_F(StartupTest, MinimisingAndRestoringDoesNotAskForThePasswordAgain) {
    ModalDriver driver; // one password dialog; a second one would be unexpected
    driver.Expect(Type(QStringLiteral("secret"), PressEnter));
    int restored = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&restored] {
        if (FormExport == nullptr || !FormExport->isVisible() ||
            QApplication::activeModalWidget() != nullptr) {
            return;
        }
        if (restored < 2) {
            FormExport->showMinimized();
            QApplication::processEvents();
            FormExport->showNormal();
            ++restored;
            return;
        }
        FormExport->close();
    });
    user.start(20);
    EXPECT_EQ(app::RunExq7120(), 0);
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(driver.Seen(), std::vector<std::string>{"TFormPassword: Mot de passe"});
}

TEST_F(StartupTest, NoStoredPasswordRefusesEverything) {
    platform::AppSettings()->remove(QStringLiteral("Access/PasswordHash"));
    for (const QString& typed : {QString(), QStringLiteral("SECRET")}) {
        ModalDriver driver;
        driver.Expect(Type(typed, PressEnter));
        driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
        ExportWindowWatch watch;
        app::RunExq7120();
        EXPECT_FALSE(watch.Shown());
        EXPECT_EQ(driver.Texts().back(), "Mot de passe invalide");
    }
}

TEST_F(StartupTest, FailedConnectionEndsTheProgramWithoutAskingThePassword) {
    std::filesystem::remove(cwd_ / "ffserver.in");
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    ExportWindowWatch watch;
    EXPECT_EQ(app::RunExq7120(), 0);
    // Only the connection's message came; the password dialog and its refusal ended at once.
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Erreur");
    EXPECT_EQ(driver.Texts()[0].rfind("Le fichier \"exec/ffserver.in\" est introuvable.", 0), 0u);
    EXPECT_FALSE(watch.Shown());
}

TEST_F(StartupTest, WindowThatCannotBeCreatedIsReportedAndTheProgramEnds) {
    bool passwordCreated = false;
    app::TFormCreators creators;
    creators.Export = []() -> TFormExport* {
        throw platform::Exception("Ressource introuvable : FormExport");
    };
    creators.Password = [&passwordCreated] {
        passwordCreated = true;
        return new TFormPassword;
    };
    ModalDriver driver;
    platform::TMessageForm::Icon icon = platform::TMessageForm::Icon::Stop;
    driver.Expect([&icon](QWidget* window) {
        icon = qobject_cast<platform::TMessageForm*>(window)->IconKind();
        testsupport::PressButton(QStringLiteral("OK"))(window);
    });
    ExportWindowWatch watch;
    EXPECT_EQ(app::RunExq7120(creators), 0);
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Ziruduverur AV");
    EXPECT_EQ(driver.Texts()[0], "Ressource introuvable : FormExport");
    EXPECT_EQ(icon, platform::TMessageForm::Icon::None);
    EXPECT_FALSE(passwordCreated);
    EXPECT_FALSE(watch.Shown());
    EXPECT_EQ(FormExport, nullptr);
}

} // namespace
