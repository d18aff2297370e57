#include "Exq7120a.h"

#include "AccessPassword.h"
#include "Application.h"
#include "EffDatabaseError.h"
#include "Exq7120b.h"
#include "FileSystem.h"
#include "FormatSettings.h"
#include "MessageDlg.h"
#include "Settings.h"
#include "StrUtils.h"
#include "TComboBoxStrings.h"
#include "TDropDownKeys.h"
#include "TGauge.h"
#include "TextFile.h"
#include "TffCommsEngine.h"
#include "TffSession.h"
#include "TffTable.h"
#include "TffWaitHook.h"
#include "Vexa_FF.h"
#include "WindowLayout.h"
// Qt's generated layout code names its parameter after the window, as the window's global
// variable is named.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_Exq7120a.h"
#pragma GCC diagnostic pop

#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

TFormExport* FormExport = nullptr;

const QString TFormExport::CaptionExport = QStringLiteral("Exporter");
const QString TFormExport::CaptionStop = QStringLiteral("Arrêter");

// The pictures live in a static library: their registration must be pulled in by hand.
static void InitFormsResources() {
    Q_INIT_RESOURCE(forms);
}

namespace {

// The button's glyph: two 16 x 16 images side by side, the normal one and the disabled one.
QIcon ExporterGlyph() {
    const QPixmap glyph(QStringLiteral(":/forms/ExporterGlyph.png"));
    QIcon icon;
    icon.addPixmap(glyph.copy(0, 0, 16, 16), QIcon::Normal);
    icon.addPixmap(glyph.copy(16, 0, 16, 16), QIcon::Disabled);
    return icon;
}

} // namespace

std::string ChosenText(const QComboBox* list) {
    const int chosen = list->currentIndex();
    return chosen < 0 ? std::string() : platform::ItemBytes(list, chosen);
}

TFormExport::TFormExport(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::FormExport>()) {
    InitFormsResources();
    ui_->setupUi(this);
    bExporter = ui_->bExporter;
    Gauge = ui_->Gauge;
    Label1 = ui_->Label1;
    cboAlias = ui_->cboAlias;
    Label2 = ui_->Label2;
    ComboBoxTables = ui_->ComboBoxTables;

    // A fixed frame with a system menu and a close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(298, 64);
    platform::UseDialogFont(this);
    // Labels take the size of their text, whatever the font the system substitutes.
    Label1->adjustSize();
    Label2->adjustSize();
    bExporter->setIcon(ExporterGlyph());
    platform::TDropDownKeys::Install(cboAlias);
    platform::TDropDownKeys::Install(ComboBoxTables);

    // The database components and the hidden rich-text control, with their design-time settings.
    ffCommsEngine = std::make_unique<dbclient::TffCommsEngine>("ffCommsEngine");
    ffCommsEngine->SetServerName("SOLO");
    ffCommsEngine->SetProtocol(dbclient::ptSingleUser);
    ffCommsEngine->SetSingleUserDataFolder(platform::SingleUserDataFolder());
    ffSession = std::make_unique<dbclient::TffSession>(*ffCommsEngine, "ffSession");
    TableFF = std::make_unique<dbclient::TffTable>(*ffSession);
    RichEdit.PlainText = false;
    RichEdit.LoadFromBytes("");
    lines_ = std::make_unique<TExportLineBuilder>(*TableFF, RichEdit);

    platform::ConnectGuarded(bExporter, &QPushButton::clicked, this, &TFormExport::bExporterClick);
    platform::ConnectGuarded(cboAlias, &QComboBox::activated, this, &TFormExport::cboAliasClick);
    platform::ConnectGuarded(ComboBoxTables, &QComboBox::activated, this,
                             &TFormExport::ComboBoxTablesClick);

    // The create event, once every component exists with its settings.
    platform::App().Guard([this] { FormCreate(this); });
}

TFormExport::~TFormExport() {
    // The table reads through the session, and the session through the comms engine.
    TableFF.reset();
    ffSession.reset();
    ffCommsEngine.reset();
}

void TFormExport::FormCreate(QObject*) {
    if (!connection::ConnectServer(*ffCommsEngine, *ffSession, true)) {
        platform::App().Terminate();
    }
    platform::TFormatSettings& settings = platform::FormatSettings();
    settings.ShortDateFormat = "yyyy-mm-dd";
    settings.LongDateFormat = "yyyy-mm-dd";
    settings.DateSeparator = '-';
    platform::TComboBoxStrings aliases(cboAlias, false);
    ffSession->GetAliasNames(aliases);
}

void TFormExport::cboAliasClick(QObject*) {
    const std::string alias = ChosenText(cboAlias);
    platform::TComboBoxStrings tables(ComboBoxTables, true);
    ffSession->GetTableNames(alias, "", false, false, tables);
    const int count = tables.Count();
    for (int i = count - 1; i >= 0; --i) {
        if (platform::AsciiUpperCase(tables.Strings(i)).find("SECURITE") != std::string::npos) {
            tables.Delete(i);
        }
    }
}

void TFormExport::ComboBoxTablesClick(QObject*) {
    TableFF->SetDatabaseName(ChosenText(cboAlias));
    TableFF->SetTableName(ChosenText(ComboBoxTables));
}

void TFormExport::FormShow(QObject*) {
    auto& app = platform::App();
    if (FormPassword == nullptr) {
        // Without its dialog the password cannot be asked for: the window is not used.
        close();
        return;
    }
    app.ShowModal(FormPassword);
    const std::string entry = FormPassword->EditPassword->text().toStdString();
    if (!app::MatchesAccessPassword(entry)) {
        platform::ShowMessage("Mot de passe invalide");
        close();
    }
}

void TFormExport::setVisible(bool visible) {
    if (visible && isHidden() && !closing_) {
        platform::App().Guard([this] { FormShow(this); });
        if (closing_) {
            return;
        }
        if (!centred_) {
            // Centred on the desktop when first shown.
            centred_ = true;
            platform::CenterOnScreen(this);
        }
    }
    QWidget::setVisible(visible);
}

void TFormExport::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program; a running export stops at its next step.
    closing_ = true;
    StopRequested = true;
    platform::App().Terminate();
    event->accept();
}

void TFormExport::keyPressEvent(QKeyEvent* event) {
    // The button is the window's default button: Enter presses it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier && bExporter->isEnabled()) {
        bExporter->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormExport::bExporterClick(QObject*) {
    if (bExporter->text() == CaptionStop) {
        StopRequested = true;
        return;
    }
    if (ComboBoxTables->currentIndex() < 0) {
        platform::ShowMessage("Il faut d'abord choisir une table à exporter");
        return;
    }
    bExporter->setText(CaptionStop);
    // Whatever ends the run, the window goes back to Idle so that a later export can start.
    struct BackToIdle {
        TFormExport& form;
        ~BackToIdle() {
            form.TableFF->Close();
            form.bExporter->setText(CaptionExport);
        }
    } idle{*this};
    // While the client waits for the server, the window answers as at the run's message
    // points, and a stop (or the close box) gives the wait up. A stop left from an earlier run
    // must not end this one's waits.
    StopRequested = false;
    const dbclient::TffWaitHookScope waiting([this] {
        platform::App().ProcessMessages();
        return !StopRequested;
    });
    try {
        TableFF->Open();
        ExportTable();
    } catch (const dbclient::EffWaitCancelled&) {
        // The run ends as a stop does: the lines written stay, and nothing is reported.
    }
}

void TFormExport::ExportTable() {
    const std::string path = platform::ExecutableFolder() + TableFF->TableName() + ".txt";
    // Only a regular file is offered for overwriting; a link, folder, pipe or device of that
    // name is refused when the file is created.
    if (platform::IsRegularFileItself(path)) {
        const int answer =
            platform::MessageDlg("Le fichier " + path + " existe déjà.\rVoulez-vous l'écraser ?",
                                 platform::TMsgDlgType::mtConfirmation,
                                 {platform::TMsgDlgBtn::mbYes, platform::TMsgDlgBtn::mbNo});
        if (answer == platform::mrNo) {
            return;
        }
    }
    platform::TTextFile OutputFile;
    OutputFile.AssignFile(path);
    OutputFile.Rewrite();
    OutputFile.CloseFile();
    AppendLine(OutputFile, HeaderLine());

    Gauge->SetProgress(0);
    Gauge->SetMaxValue(TableFF->RecordCount());
    TableFF->First();
    StopRequested = false;
    std::int64_t counter = 0;
    while (!TableFF->Eof()) {
        AppendLine(OutputFile, RecordLine());
        ++counter;
        if (counter % 50 == 0) {
            Gauge->AddProgress(50);
            platform::App().ProcessMessages();
            if (StopRequested) {
                break;
            }
        }
        TableFF->Next();
    }
    Gauge->AddProgress(counter % 50);
}

void TFormExport::AppendLine(platform::TTextFile& OutputFile, std::string_view Line) {
    OutputFile.Append();
    OutputFile.WriteLn(Line);
    OutputFile.CloseFile();
}

const std::string& TFormExport::HeaderLine() {
    return lines_->HeaderLine();
}

const std::string& TFormExport::RecordLine() {
    return lines_->RecordLine();
}
