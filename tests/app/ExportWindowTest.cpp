/*
 * Drives the export window on alias files of the single-user engine and checks its layout, its two
 * lists and the error boxes its handlers raise. Tests that need aliases write them before
 * CreateWindow, because the create handler connects and fills the alias list right then. Choosing
 * an alias fills the table list, and choosing a table writes both names into TableFF. Where an
 * error box is due, a ModalDriver is told its button beforehand, since the box runs inside the
 * call that raises it.
 */
#include "Application.h"
#include "EffDatabaseError.h"
#include "ExportWindowFixture.h"
#include "Exq7120b.h"
#include "FormatSettings.h"
#include "SqliteFixture.h"
#include "TGauge.h"
#include "TffCommsEngine.h"
#include "TffSession.h"
#include "TffTable.h"
#include "Vexa_FF.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testsupport::ExecSql;
using testsupport::ModalDriver;
using Strings = std::vector<std::string>;

// The derived name becomes the suite name of these tests, while the fixture itself stays free for
// the PostgreSQL suite to build on.
class ExportWindow : public testsupport::ExportWindowTest {};

TEST_F(ExportWindow, DesignTimeLayout) {
    CreateWindow();
    TFormExport& form = *form_;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Exportation d'un fichier FF"));
    EXPECT_EQ(form.size(), QSize(298, 64));
    // Equal smallest and largest sizes are what keep the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.Gauge->geometry(), QRect(7, 7, 180, 23));
    EXPECT_EQ(form.bExporter->geometry(), QRect(198, 6, 88, 25));
    EXPECT_EQ(form.cboAlias->geometry(), QRect(45, 36, 91, 21));
    EXPECT_EQ(form.ComboBoxTables->geometry(), QRect(183, 36, 109, 21));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Alias :"));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("Table :"));
    EXPECT_EQ(form.bExporter->text(), QStringLiteral("Exporter"));
    EXPECT_TRUE(form.bExporter->isDefault());
    EXPECT_FALSE(form.bExporter->icon().isNull());
    EXPECT_EQ(form.Gauge->MinValue(), 0);
    EXPECT_EQ(form.Gauge->MaxValue(), 100);
    EXPECT_EQ(form.Gauge->Progress(), 0);
    EXPECT_EQ(form.Gauge->BackColor(), QColor(Qt::yellow));
    EXPECT_EQ(form.Gauge->ForeColor(), QColor(0, 0, 128));
    EXPECT_FALSE(form.cboAlias->isEditable());
    EXPECT_FALSE(form.ComboBoxTables->isEditable());
    // The focus chain is the Tab order: button, then aliases, then tables.
    EXPECT_EQ(form.bExporter->nextInFocusChain(), form.cboAlias);
    EXPECT_EQ(form.cboAlias->nextInFocusChain(), form.ComboBoxTables);
    EXPECT_FALSE(form.RichEdit.PlainText);
    EXPECT_EQ(form.ffCommsEngine->CommsEngineName(), "ffCommsEngine");
    EXPECT_EQ(form.ffSession->SessionName(), "ffSession");
    EXPECT_EQ(form.TableFF->SessionName(), "ffSession");
    // Both names are empty until the user picks a table, so a fresh window has nothing to open.
    EXPECT_EQ(form.TableFF->DatabaseName(), "");
    EXPECT_EQ(form.TableFF->TableName(), "");
    EXPECT_FALSE(form.TableFF->Active());
}

TEST_F(ExportWindow, CreateConnectsSetsDateFormatsAndListsAliasesInServerOrder) {
    ExecSql(Alias("Ventes"), "CREATE TABLE t(a)");
    ExecSql(Alias("Compta"), "CREATE TABLE t(a)");
    ExecSql(Alias("compta"), "CREATE TABLE t(a)");
    CreateWindow();
    // Three files give two items: Compta and compta differ in case alone and are listed once,
    // under the capitalised name.
    EXPECT_EQ(Items(form_->cboAlias), (Strings{"Compta", "Ventes"}));
    // No alias is preselected, and so no table is listed either; the user has to make both
    // choices.
    EXPECT_EQ(form_->cboAlias->currentIndex(), -1);
    EXPECT_EQ(form_->ComboBoxTables->count(), 0);
    EXPECT_TRUE(form_->ffSession->Active());
    EXPECT_TRUE(form_->ffCommsEngine->Active());
    EXPECT_FALSE(platform::App().Terminated());
    // These settings belong to the whole process, not to the window, so the exported dates depend
    // on the create handler having run.
    EXPECT_EQ(platform::FormatSettings().ShortDateFormat, "yyyy-mm-dd");
    EXPECT_EQ(platform::FormatSettings().LongDateFormat, "yyyy-mm-dd");
    EXPECT_EQ(platform::FormatSettings().DateSeparator, '-');
}

TEST_F(ExportWindow, SecurityTablesAreLeftOut) {
    // A table is left out when its name contains "securite" in any letter case, at any place:
    // Archive_Securite_2 and XSECURITEX go. SECURIT stays because its last letter is missing, and
    // the accented names stay because é and e count as different letters.
    ExecSql(Alias("A"),
            "CREATE TABLE Clients(a); CREATE TABLE securite(a); CREATE TABLE Archive_Securite_2(a);"
            "CREATE TABLE XSECURITEX(a); CREATE TABLE \"Sécurité\"(a);"
            "CREATE TABLE \"SÉCURITÉ\"(a); CREATE TABLE SECURIT(a);");
    ExecSql(Alias("B"), "PRAGMA user_version = 1");
    ExecSql(Alias("C"), "CREATE TABLE Securite_Acces(a); CREATE TABLE MotsSECURITE(a);");
    CreateWindow();
    Choose(form_->cboAlias, "A");
    // Names equal but for case keep the order in which the server listed them.
    EXPECT_EQ(Items(form_->ComboBoxTables),
              (Strings{"Clients", "SECURIT", "Sécurité", "SÉCURITÉ"}));
    EXPECT_EQ(form_->ComboBoxTables->currentIndex(), -1);
    for (const char* alias : {"B", "C"}) {
        Choose(form_->cboAlias, alias);
        EXPECT_TRUE(Items(form_->ComboBoxTables).empty()) << alias;
        EXPECT_EQ(form_->ComboBoxTables->currentIndex(), -1) << alias;
    }
}

TEST_F(ExportWindow, ArrowKeysListEachAliasInTurnAndTheTableStaysNamed) {
    ExecSql(Alias("A"), "CREATE TABLE T(a); CREATE TABLE U(a);");
    ExecSql(Alias("B"), "CREATE TABLE X(a);");
    ExecSql(Alias("C"), "CREATE TABLE Y(a); CREATE TABLE Z(a);");
    CreateWindow();
    // Picks a table first, so that TableFF holds names that the later moves through the aliases
    // could disturb.
    ChooseTable("A", "T");
    EXPECT_EQ(form_->TableFF->DatabaseName(), "A");
    EXPECT_EQ(form_->TableFF->TableName(), "T");

    form_->cboAlias->setFocus();
    // On a closed list the arrow key changes the current item at once, so each step must refill
    // the table list: A to B here, then C, then back up to A.
    QTest::keyClick(form_->cboAlias, Qt::Key_Down);
    EXPECT_EQ(form_->cboAlias->currentText(), QStringLiteral("B"));
    EXPECT_EQ(Items(form_->ComboBoxTables), Strings{"X"});
    EXPECT_EQ(form_->ComboBoxTables->currentIndex(), -1);
    // Choosing another alias leaves the table component's names as they were.
    EXPECT_EQ(form_->TableFF->DatabaseName(), "A");
    EXPECT_EQ(form_->TableFF->TableName(), "T");
    QTest::keyClick(form_->cboAlias, Qt::Key_Down);
    EXPECT_EQ(Items(form_->ComboBoxTables), (Strings{"Y", "Z"}));
    QTest::keyClick(form_->cboAlias, Qt::Key_Up);
    QTest::keyClick(form_->cboAlias, Qt::Key_Up);
    EXPECT_EQ(Items(form_->ComboBoxTables), (Strings{"T", "U"}));
}

TEST_F(ExportWindow, OpenedListsHighlightTheirFirstItemOnTheFirstDown) {
    ExecSql(Alias("A"), "CREATE TABLE Seule(a);");
    ExecSql(Alias("B"), "CREATE TABLE X(a);");
    CreateWindow();
    // Alt+Down opens a list, Down highlights its first item, Enter chooses it.
    for (QComboBox* list : {form_->cboAlias, form_->ComboBoxTables}) {
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        // The popup has to be on screen before the next keys are sent, as they go to its view and
        // not to the combo box.
        ASSERT_TRUE(testsupport::WaitFor([list] { return list->view()->isVisible(); }));
        // With no current item, the first Down must land on item 0 and not skip to item 1.
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        EXPECT_EQ(list->currentIndex(), 0);
    }
    EXPECT_EQ(form_->TableFF->DatabaseName(), "A");
    EXPECT_EQ(form_->TableFF->TableName(), "Seule");
}

TEST_F(ExportWindow, PasswordDialogHasAFixedDialogFrame) {
    // The dialog is built directly, without the export window or a connection.
    TFormPassword dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mot de passe"));
    EXPECT_EQ(dialog.size(), QSize(186, 57));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(ExportWindow, TableListingFailureGoesToTheDefaultErrorBox) {
    ExecSql(Alias("A"), "CREATE TABLE T(a)");
    // 2048 bytes of '#' lack the SQLite header, so the alias can be listed by its file name but
    // fails once its tables are read.
    testsupport::WriteFile(Alias("Junk"), std::string(2048, '#'));
    CreateWindow();
    // Listing A first puts T in the table list; the final count of 0 then shows that the failed
    // listing leaves no tables of the former alias behind.
    Choose(form_->cboAlias, "A");
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    Choose(form_->cboAlias, "Junk");
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Ziruduverur AV");
    // rfind with position 0 tests for a prefix, so whatever detail follows the message does not
    // matter.
    EXPECT_EQ(driver.Texts()[0].rfind("The file is not a valid database", 0), 0u)
        << driver.Texts()[0];
    EXPECT_EQ(form_->ComboBoxTables->count(), 0);
}

TEST_F(ExportWindow, FailedConnectionStillWritesTheDateFormatsAndTriesOnceMore) {
    // No ffserver.in: the connection fails, then the alias listing connects once more with
    // the comms engine's design-time settings (single-user), and succeeds.
    std::filesystem::remove(cwd_ / "ffserver.in");
    ExecSql(Alias("A"), "CREATE TABLE T(a)");
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    CreateWindow();
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Texts()[0], connection::messages::MissingFile("exec/ffserver.in"));
    // The program is marked for ending although the alias list below is filled: the create handler
    // runs on after a failed connection.
    EXPECT_TRUE(platform::App().Terminated());
    EXPECT_EQ(platform::FormatSettings().ShortDateFormat, "yyyy-mm-dd");
    EXPECT_EQ(Items(form_->cboAlias), Strings{"A"});
    // The second attempt serves the listing alone; session and engine are inactive again when the
    // window is ready.
    EXPECT_FALSE(form_->ffSession->Active());
    EXPECT_FALSE(form_->ffCommsEngine->Active());
}

TEST_F(ExportWindow, ErrorRaisedByTheConnectionSkipsTheRestOfCreate) {
    // An ffserver.in that exists but is no file to read.
    std::filesystem::remove(cwd_ / "ffserver.in");
    const std::string path = cwd_ / "ffserver.in";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    // Binding is enough to create the socket under that name in the directory; nobody has to
    // listen on it, as the file type alone makes the reading fail.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ExecSql(Alias("A"), "CREATE TABLE T(a)");
    const std::string before = platform::FormatSettings().ShortDateFormat;
    // If the format were already yyyy-mm-dd, finding it unchanged later would not show that the
    // assignment was skipped.
    ASSERT_NE(before, "yyyy-mm-dd");

    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    CreateWindow();
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Ziruduverur AV");
    EXPECT_EQ(driver.Texts()[0], "\"ffserver.in\" is a socket, not a regular file: it is not read");
    // Unlike a missing file, this error leaves the program running, but it cuts the handler short:
    // date formats stay as they were and alias A is not listed.
    EXPECT_FALSE(platform::App().Terminated());
    EXPECT_EQ(platform::FormatSettings().ShortDateFormat, before);
    EXPECT_EQ(form_->cboAlias->count(), 0);
    ::close(fd);
}

} // namespace
