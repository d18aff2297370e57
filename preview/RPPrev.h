#pragma once

#include "TCloseAction.h"
#include "TFormStyle.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class QButtonGroup;
class QFrame;
class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWindowStateChangeEvent;
namespace Ui {
class RPStandardPreview;
}
namespace reportpack {
class TRPPreview;
class TRPPrinter;
} // namespace reportpack

// The report preview window: the pages of one report printer in a page view, a tool bar above
// it and a status line of two panels below it (generation progress, page position). It does
// not own its printer, and it frees itself once it has been closed, after giving the printer
// the preview-closed notice.
//
// Keys: the window sees every key press it gets from the keyboard (through its QWindow) before
// the control with the focus does, in FormKeyDown, and then passes it on.
class TRPStandardPreview : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window from its layout for `APrinter` (required), owned by `AOwner`: the
    // application object (platform::App(), which destroys it at the end of the run if it is
    // still there), any other object (destroyed with it), or nothing. CreateForPrinter is the
    // same, as a function.
    TRPStandardPreview(QObject* AOwner, reportpack::TRPPrinter* APrinter);
    static TRPStandardPreview* CreateForPrinter(QObject* AOwner, reportpack::TRPPrinter* APrinter);
    ~TRPStandardPreview() override;

    // The window's components, as its layout names them.
    QStatusBar* StatusBar;
    QToolBar* ToolBar1;
    QToolButton* ZoomFit;
    QToolButton* Zoom100;
    QToolButton* ZoomToWidth;
    QFrame* Separator1;
    QToolButton* FirstPage;
    QToolButton* PreviousPage;
    QToolButton* ToolButton2;
    QToolButton* LastPage;
    QFrame* Separator2;
    QToolButton* PrintSetup;
    QToolButton* Print;
    QFrame* Separator3;
    QToolButton* SaveReport;
    QToolButton* LoadReport;
    QFrame* Separator4;
    // The tool bar's pictures, by picture index.
    QList<QIcon> Images;
    QFrame* ToolButton1;
    QToolButton* ExitButton;
    reportpack::TRPPreview* RPPreview;
    QToolButton* ToolButton3;
    QFrame* ToolButton4;
    // The zoom buttons' group: at most one of them pressed.
    QButtonGroup* ZoomGroup;

    // The status bar's panels: 0 the progress, 1 the page position.
    QLabel* StatusPanel(int index) const;

    // The style the window is shown in, set before it is shown: only fsStayOnTop changes
    // anything here (it keeps the window above the others); the MDI styles give a normal
    // window.
    reportpack::TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(reportpack::TFormStyle style);

    // Shows the window modeless, in front, and writes the page position.
    void ShowWithStatus();
    // "Page <n> de <m>" in panel 1: the page shown and the page count of the printer.
    void ShowPageStatus();

    // Events of the layout.
    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender, platform::TCloseAction& Action);
    void RPPreviewPageAvailable(QObject* Sender, int PageNum);
    void RPPreviewProgressUpdate(QObject* Sender, int Progress);

    // ---- Zoom, page moves, the go-to-page prompt; keys, resize and minimise. ----
    void ZoomToFitClick(QObject* Sender);
    void ZoomTo100Click(QObject* Sender);
    void ZoomToWidthClick(QObject* Sender);
    void FirstPageClick(QObject* Sender);
    void PrevPageClick(QObject* Sender);
    void NextPageClick(QObject* Sender);
    void LastPageClick(QObject* Sender);
    void ToolButton3Click(QObject* Sender);
    void GoToPage(int PageNum);
    // Every key press, before the control with the focus gets it (the keypad flag left out of
    // Shift); setting Key to 0 keeps the key from that control.
    void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    // Every change of the window's size, maximising and restoring included.
    void FormResize(QObject* Sender);
    // Every change of the window's state (minimised, maximised, restored ...), as the window
    // system made it; Msg holds the state before, windowState() the new one.
    void WMSysCommand(QWindowStateChangeEvent& Msg);

    // ---- Printing, print set-up, report files, close. ----
    void PrintSetupClick(QObject* Sender);
    void PrintClick(QObject* Sender);
    void SaveClick(QObject* Sender);
    void LoadClick(QObject* Sender);
    void ExitClick(QObject* Sender);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BindEvents();
    void TakeOwner(QObject* owner);
    void WatchKeys();
    // The printer is still there and the window was not asked to close.
    bool Live() const;

    QPointer<reportpack::TRPPrinter> FReportPrinter;
    int FLastProgress = 0;
    reportpack::TFormStyle formStyle_ = reportpack::TFormStyle::fsNormal;
    // A close is under way, or has been agreed to with the window freed afterwards.
    bool closing_ = false;
    bool freed_ = false;
    QPointer<QWindow> keysFrom_;
    std::unique_ptr<Ui::RPStandardPreview> ui_;
};
