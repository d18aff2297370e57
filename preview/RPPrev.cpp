#include "RPPrev.h"

#include "Application.h"
#include "Exception.h"
#include "FileSystem.h"
#include "LenientInteger.h"
#include "MessageDlg.h"
#include "RPPrevImages.h"
#include "RPPrevStrings.h"
#include "RPStrings.h"
#include "TCustomRPReport.h"
#include "TFileDialog.h"
#include "TInputForm.h"
#include "TRPExportFilter.h"
#include "TRPExportFilterLibrary.h"
#include "TRPPreview.h"
#include "TRPPrinter.h"
#include "WindowLayout.h"
#include "ui_RPPrev.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <memory>
#include <string>

using platform::TCloseAction;
using reportpack::TFormStyle;
using reportpack::TRPPrinter;

TRPStandardPreview::TRPStandardPreview(QObject* AOwner, TRPPrinter* APrinter)
    : QMainWindow(nullptr), ui_(std::make_unique<Ui::RPStandardPreview>()) {
    if (APrinter == nullptr) {
        throw platform::Exception("The preview window needs a report printer");
    }
    TakeOwner(AOwner);

    // The layout, its pictures, its events, then the create event.
    ui_->setupUi(this);
    StatusBar = ui_->StatusBar;
    ToolBar1 = ui_->ToolBar1;
    ZoomFit = ui_->ZoomFit;
    Zoom100 = ui_->Zoom100;
    ZoomToWidth = ui_->ZoomToWidth;
    Separator1 = ui_->Separator1;
    FirstPage = ui_->FirstPage;
    PreviousPage = ui_->PreviousPage;
    ToolButton2 = ui_->ToolButton2;
    LastPage = ui_->LastPage;
    Separator2 = ui_->Separator2;
    PrintSetup = ui_->PrintSetup;
    Print = ui_->Print;
    Separator3 = ui_->Separator3;
    SaveReport = ui_->SaveReport;
    LoadReport = ui_->LoadReport;
    Separator4 = ui_->Separator4;
    ToolButton1 = ui_->ToolButton1;
    ExitButton = ui_->ExitButton;
    RPPreview = ui_->RPPreview;
    ToolButton3 = ui_->ToolButton3;
    ToolButton4 = ui_->ToolButton4;
    ZoomGroup = ui_->ZoomGroup;

    platform::UseDialogFont(this);
    Images = RPPrevImages::Load();
    for (QToolButton* button : ToolBar1->findChildren<QToolButton*>()) {
        const QVariant index = button->property("ImageIndex");
        if (index.isValid()) {
            button->setIcon(Images.value(index.toInt()));
        }
    }
    // The tool bar makes every tool button flat as it takes it; this one stays raised.
    ExitButton->setAutoRaise(false);
    // Panel 0 keeps its width; panel 1 runs to the right end of the bar.
    StatusBar->addWidget(ui_->StatusPanel0);
    StatusBar->addWidget(ui_->StatusPanel1, 1);
    // The page view takes the keyboard when the window opens.
    RPPreview->setFocus();
    BindEvents();
    platform::App().Guard([this] { FormCreate(this); });

    FReportPrinter = APrinter;
    QSize restored = size();
    if (auto* report = qobject_cast<reportpack::TCustomRPReport*>(APrinter->ReportComponent())) {
        SetFormStyle(report->PrevFormStyle);
        restored = QSize(report->PreviewWidth, report->PreviewHeight);
    }
    // The size is the restored one; the window opens maximised, centred when restored.
    resize(restored);
    platform::CenterOnScreen(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    RPPreview->SetReportPrinter(APrinter);
    if (!APrinter->Title().empty()) {
        // Exactly the title: Qt would take "[*]" for its modified mark.
        setWindowTitle(QString::fromStdString(APrinter->Title())
                           .replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    }
    FLastProgress = 0;
    ZoomToWidth->setChecked(true);
    // A printer that finished before the window came announces it no more.
    if (APrinter->Finished()) {
        PrintSetup->setEnabled(true);
    }
}

TRPStandardPreview* TRPStandardPreview::CreateForPrinter(QObject* AOwner, TRPPrinter* APrinter) {
    return new TRPStandardPreview(AOwner, APrinter);
}

TRPStandardPreview::~TRPStandardPreview() = default;

void TRPStandardPreview::TakeOwner(QObject* owner) {
    if (owner == nullptr) {
        return;
    }
    if (owner == &platform::App()) {
        platform::App().OwnForm(this);
        return;
    }
    connect(owner, &QObject::destroyed, this, [this] { delete this; });
}

void TRPStandardPreview::BindEvents() {
    using platform::ConnectGuarded;
    ConnectGuarded(ZoomFit, &QToolButton::clicked, this, &TRPStandardPreview::ZoomToFitClick);
    ConnectGuarded(Zoom100, &QToolButton::clicked, this, &TRPStandardPreview::ZoomTo100Click);
    ConnectGuarded(ZoomToWidth, &QToolButton::clicked, this, &TRPStandardPreview::ZoomToWidthClick);
    ConnectGuarded(FirstPage, &QToolButton::clicked, this, &TRPStandardPreview::FirstPageClick);
    ConnectGuarded(PreviousPage, &QToolButton::clicked, this, &TRPStandardPreview::PrevPageClick);
    ConnectGuarded(ToolButton2, &QToolButton::clicked, this, &TRPStandardPreview::NextPageClick);
    ConnectGuarded(LastPage, &QToolButton::clicked, this, &TRPStandardPreview::LastPageClick);
    ConnectGuarded(ToolButton3, &QToolButton::clicked, this, &TRPStandardPreview::ToolButton3Click);
    ConnectGuarded(PrintSetup, &QToolButton::clicked, this, &TRPStandardPreview::PrintSetupClick);
    ConnectGuarded(Print, &QToolButton::clicked, this, &TRPStandardPreview::PrintClick);
    ConnectGuarded(SaveReport, &QToolButton::clicked, this, &TRPStandardPreview::SaveClick);
    ConnectGuarded(LoadReport, &QToolButton::clicked, this, &TRPStandardPreview::LoadClick);
    ConnectGuarded(ExitButton, &QToolButton::clicked, this, &TRPStandardPreview::ExitClick);
    ConnectGuarded(RPPreview, &reportpack::TRPPreview::OnPageAvailable, this,
                   &TRPStandardPreview::RPPreviewPageAvailable);
    ConnectGuarded(RPPreview, &reportpack::TRPPreview::OnProgressUpdate, this,
                   &TRPStandardPreview::RPPreviewProgressUpdate);
}

QLabel* TRPStandardPreview::StatusPanel(int index) const {
    return index == 0 ? ui_->StatusPanel0 : index == 1 ? ui_->StatusPanel1 : nullptr;
}

void TRPStandardPreview::SetFormStyle(TFormStyle style) {
    formStyle_ = style;
    setWindowFlag(Qt::WindowStaysOnTopHint, style == TFormStyle::fsStayOnTop);
}

bool TRPStandardPreview::Live() const {
    return !FReportPrinter.isNull() && !closing_;
}

void TRPStandardPreview::ShowWithStatus() {
    show();
    raise();
    activateWindow();
    ShowPageStatus();
}

void TRPStandardPreview::ShowPageStatus() {
    const TRPPrinter* printer = RPPreview->ReportPrinter();
    if (printer == nullptr) {
        return;
    }
    const std::string text = std::string(RPPrevStrings::Page) + " " +
                             std::to_string(RPPreview->PageNumber()) + " " + RPPrevStrings::Of +
                             " " + std::to_string(printer->PageCount());
    ui_->StatusPanel1->setText(QString::fromStdString(text));
}

void TRPStandardPreview::FormCreate(QObject*) {
    RPPreview->HorzScrollBar().SetTracking(true);
    RPPreview->VertScrollBar().SetTracking(true);
}

void TRPStandardPreview::FormClose(QObject*, TCloseAction& Action) {
    if (TRPPrinter* printer = FReportPrinter) {
        // The report may destroy the printer on this notice.
        printer->PreviewClosed(this);
    }
    Action = TCloseAction::caFree;
}

void TRPStandardPreview::RPPreviewPageAvailable(QObject*, int) {
    if (!Live()) {
        return;
    }
    ShowPageStatus();
    if (FReportPrinter->Finished()) {
        PrintSetup->setEnabled(true);
        Print->setEnabled(true);
    }
}

void TRPStandardPreview::RPPreviewProgressUpdate(QObject*, int Progress) {
    if (!Live()) {
        return;
    }
    QLabel* panel = ui_->StatusPanel0;
    if (static_cast<long long>(Progress) >= static_cast<long long>(FLastProgress) + 5) {
        panel->setText(QString::number(Progress) + QLatin1Char('%'));
        FLastProgress = Progress;
    }
    if (Progress == 0 || Progress == 100) {
        panel->clear();
    }
}

// Qt's entry points: each reaches its handler through the application's guard.

bool TRPStandardPreview::event(QEvent* event) {
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
        WatchKeys();
    }
    return QMainWindow::event(event);
}

// Key presses from the keyboard reach the window's QWindow first, once each, before the
// widget with the focus; filtering there is what lets the window see them before its
// controls.
void TRPStandardPreview::WatchKeys() {
    QWindow* handle = windowHandle();
    if (handle == nullptr || handle == keysFrom_) {
        return;
    }
    handle->installEventFilter(this);
    keysFrom_ = handle;
}

bool TRPStandardPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == keysFrom_ && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        int Key = keyEvent->key();
        const Qt::KeyboardModifiers Shift = keyEvent->modifiers() & ~Qt::KeypadModifier;
        platform::App().Guard([&] { FormKeyDown(this, Key, Shift); });
        return Key == 0;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TRPStandardPreview::closeEvent(QCloseEvent* event) {
    if (freed_) {
        // Already closed and on its way out: a further close request changes nothing.
        event->accept();
        return;
    }
    closing_ = true;
    TCloseAction Action = TCloseAction::caHide;
    platform::App().Guard([&] { FormClose(this, Action); });
    switch (Action) {
    case TCloseAction::caNone:
        closing_ = false;
        event->ignore();
        break;
    case TCloseAction::caHide:
        closing_ = false;
        event->accept();
        break;
    case TCloseAction::caMinimize:
        closing_ = false;
        event->ignore();
        showMinimized();
        break;
    case TCloseAction::caFree:
        // Destroyed once the close has completed and the event loop turns, never inside it.
        freed_ = true;
        event->accept();
        deleteLater();
        break;
    }
}

void TRPStandardPreview::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    platform::App().Guard([this] { FormResize(this); });
}

void TRPStandardPreview::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        auto& change = static_cast<QWindowStateChangeEvent&>(*event);
        platform::App().Guard([&] { WMSysCommand(change); });
    }
    QMainWindow::changeEvent(event);
}

// ==== Zoom, page moves, the go-to-page prompt; keys, resize and minimise. ====

namespace {

// The go-to-page prompt; "%d" stands for the page count.
constexpr const char* GoToPageTitle = "Sélection d'une page de 1 à %d";
constexpr const char* GoToPagePrompt = "Aller à la page >>";

// The printer's page count; 0 once it has gone.
int PageCountOf(const TRPPrinter* printer) {
    return printer != nullptr ? printer->PageCount() : 0;
}

// Lets the application handle what waits in its queue; false when `window` went meanwhile
// (its owner, destroyed there, takes it along).
bool HandlePendingMessages(QObject* window) {
    const QPointer<QObject> alive(window);
    platform::App().ProcessMessages();
    return !alive.isNull();
}

} // namespace

// The zoom commands first let the queue empty, so that what waits in it (a click, a key, a
// page notice) acts on the view before the zoom changes.

void TRPStandardPreview::ZoomToFitClick(QObject* /*Sender*/) {
    if (HandlePendingMessages(this)) {
        RPPreview->ZoomPage();
    }
}

void TRPStandardPreview::ZoomTo100Click(QObject* /*Sender*/) {
    if (HandlePendingMessages(this)) {
        RPPreview->SetZoom(100);
    }
}

void TRPStandardPreview::ZoomToWidthClick(QObject* /*Sender*/) {
    if (HandlePendingMessages(this)) {
        RPPreview->ZoomPageWidth();
    }
}

// The page moves leave the checks to the page view, which ignores a number outside the
// report: at the ends nothing moves, and the status line is rewritten all the same.

void TRPStandardPreview::FirstPageClick(QObject* /*Sender*/) {
    GoToPage(1);
}

void TRPStandardPreview::PrevPageClick(QObject* /*Sender*/) {
    GoToPage(RPPreview->PageNumber() - 1);
}

void TRPStandardPreview::NextPageClick(QObject* /*Sender*/) {
    GoToPage(RPPreview->PageNumber() + 1);
}

void TRPStandardPreview::LastPageClick(QObject* /*Sender*/) {
    GoToPage(PageCountOf(FReportPrinter));
}

void TRPStandardPreview::ToolButton3Click(QObject* /*Sender*/) {
    std::string title = GoToPageTitle;
    title.replace(title.find("%d"), 2, std::to_string(PageCountOf(FReportPrinter)));
    const QPointer<TRPStandardPreview> alive(this);
    const std::string entry =
        platform::InputBox(title, GoToPagePrompt, std::to_string(RPPreview->PageNumber()));
    if (alive.isNull()) {
        return; // freed while the prompt was open
    }
    int page = platform::ReadLenientInteger(entry);
    // The count of now: pages may have come while the prompt was open.
    if (page < 1 || page > PageCountOf(FReportPrinter)) {
        page = 1;
    }
    GoToPage(page);
}

void TRPStandardPreview::GoToPage(int PageNum) {
    RPPreview->SetPageNumber(PageNum);
    ShowPageStatus();
}

void TRPStandardPreview::FormKeyDown(QObject* /*Sender*/, int& Key, Qt::KeyboardModifiers Shift) {
    const bool ctrlAlone = Shift == Qt::ControlModifier;
    reportpack::TRPScrollBar& vert = RPPreview->VertScrollBar();
    switch (Key) {
    case Qt::Key_Escape:
        ExitClick(this);
        break;
    case Qt::Key_PageUp:
        if (vert.Position() != 0) {
            vert.SetPosition(0);
        } else {
            PrevPageClick(this);
        }
        break;
    case Qt::Key_PageDown: {
        // Where the bottom of the page meets the bottom of the view's frame: a horizontal
        // scroll bar, when one shows, keeps its own height of the page hidden.
        const int bottom = vert.Range() - RPPreview->height() + 2 * RPPreview->frameWidth();
        if (vert.Position() >= bottom) {
            NextPageClick(this);
        } else {
            vert.SetPosition(bottom);
        }
        break;
    }
    case Qt::Key_End:
        LastPageClick(this);
        break;
    case Qt::Key_Home:
        FirstPageClick(this);
        break;
    case Qt::Key_Left:
        if (ctrlAlone) {
            FirstPageClick(this);
        } else {
            PrevPageClick(this);
        }
        break;
    case Qt::Key_Right:
        if (ctrlAlone) {
            LastPageClick(this);
        } else {
            NextPageClick(this);
        }
        break;
    case Qt::Key_Up:
        vert.SetPosition(vert.Position() - vert.Increment());
        break;
    case Qt::Key_Down:
        vert.SetPosition(vert.Position() + vert.Increment());
        break;
    case Qt::Key_P:
        if (ctrlAlone) {
            // A click made from code reaches the handler even while the button is disabled.
            if (Print->isEnabled()) {
                Print->click();
            } else {
                Q_EMIT Print->clicked(false);
            }
        }
        break;
    default:
        break;
    }
    // Key stays as it came: the control with the focus gets every key as well.
}

void TRPStandardPreview::FormResize(QObject* /*Sender*/) {
    RPPreview->LayoutPage();
}

// There is no minimise command to take over: when the window manager minimises this window,
// the rest of the application goes down with it. A minimise made by the program, and every
// other change (maximise, restore), is the window's own.
void TRPStandardPreview::WMSysCommand(QWindowStateChangeEvent& Msg) {
    const bool minimised = windowState().testFlag(Qt::WindowMinimized) &&
                           !Msg.oldState().testFlag(Qt::WindowMinimized);
    if (minimised && Msg.spontaneous()) {
        platform::App().Minimize();
    }
}

// ==== Printing, print set-up, report files, close. ====

namespace {

// Beside the executable, its presence makes printing run the print set-up hook first.
constexpr const char* PrintSetupMarker = "print.dlg";
// The report files' type in the file dialogs.
constexpr const char* ReportFileExtension = "RPF";

} // namespace

void TRPStandardPreview::PrintSetupClick(QObject* /*Sender*/) {
    if (!Live()) {
        return;
    }
    FReportPrinter->PrintSetup();
}

void TRPStandardPreview::PrintClick(QObject* /*Sender*/) {
    if (!Live()) {
        return;
    }
    // Looked for at every click: creating or removing it takes effect at once.
    if (platform::FileExists(platform::ExecutableFolder() + PrintSetupMarker)) {
        const QPointer<TRPStandardPreview> self(this);
        FReportPrinter->PrintSetup();
        // The hook may show a dialog, during which the window or its printer may go.
        if (self.isNull() || !Live()) {
            return;
        }
    }
    // A report still generating into its own printer keeps this one from printing.
    if (auto* report =
            qobject_cast<reportpack::TCustomRPReport*>(FReportPrinter->ReportComponent())) {
        if (const TRPPrinter* own = report->ReportPrinter(); own != nullptr && own->Busy()) {
            return;
        }
    }
    FReportPrinter->Print();
}

void TRPStandardPreview::SaveClick(QObject* /*Sender*/) {
    if (!Live()) {
        return;
    }
    const reportpack::TRPExportFilterLibrary& library =
        reportpack::TRPExportFilterLibrary::Instance();
    platform::TFileDialog dialog(platform::TFileDialog::TKind::Save);
    dialog.Title = reportpack::RPStrings::SaveReport;
    dialog.Filter = library.SaveDialogFilter();
    dialog.DefaultExt = ReportFileExtension;
    const QPointer<TRPStandardPreview> self(this);
    // While the dialog is open, events go on: the window or its printer may go meanwhile.
    if (!dialog.Execute() || self.isNull() || !Live()) {
        return;
    }
    if (dialog.FilterIndex() == 1) {
        FReportPrinter->Save(dialog.FileName());
        return;
    }
    const std::string fileName = dialog.FileName();
    const reportpack::TRPExportFilterEntry& entry = library.Entry(dialog.FilterIndex() - 2);
    const std::unique_ptr<reportpack::TRPExportFilter> filter = entry.kind(fileName);
    if (filter == nullptr) {
        throw platform::Exception("The export filter \"" + entry.description +
                                  "\" made nothing for " + fileName);
    }
    FReportPrinter->Export(*filter);
}

void TRPStandardPreview::LoadClick(QObject* /*Sender*/) {
    if (!Live()) {
        return;
    }
    const std::string extension = ReportFileExtension;
    platform::TFileDialog dialog(platform::TFileDialog::TKind::Open);
    dialog.Title = reportpack::RPStrings::LoadReport;
    dialog.Filter =
        std::string(reportpack::RPStrings::ReportFile) + " (*." + extension + ")|*." + extension;
    const QPointer<TRPStandardPreview> self(this);
    if (!dialog.Execute() || self.isNull() || !Live()) {
        return;
    }
    if (!platform::FileExists(dialog.FileName())) {
        platform::ShowMessage(reportpack::RPStrings::FileDoesNotExist);
        return;
    }
    FReportPrinter->Load(dialog.FileName());
    RPPreview->SetPageNumber(1);
    // Page 1 of the file, also when page 1 was shown before (and so kept by the line above).
    RPPreview->RefreshPage();
    ShowPageStatus();
    PrintSetup->setEnabled(false);
    Print->setEnabled(true);
}

void TRPStandardPreview::ExitClick(QObject* /*Sender*/) {
    close();
}
