#pragma once

#include "TRPPage.h"

#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace reportpack {

class TRPExportFilter;

enum class TRPPrinterState { Ready, Busy, Finished };

// Holds the pages of one report: generated into it by a report, or loaded from a report file.
// Its notices reach their receivers through the event loop, never from inside the call that
// caused them, whatever kind of connection the receiver made.
class TRPPrinter : public QObject {
    Q_OBJECT
public:
    // `reportComponent`: the report it works for (a TCustomRPReport or a
    // TRPCompositeWinControl), or nothing.
    explicit TRPPrinter(QObject* reportComponent = nullptr, QObject* parent = nullptr);
    ~TRPPrinter() override;

    QObject* ReportComponent() const { return reportComponent_; }
    void SetReportComponent(QObject* component) { reportComponent_ = component; }

    TRPPrinterState State() const { return state_; }
    bool Busy() const { return state_ == TRPPrinterState::Busy; }
    bool Finished() const { return state_ == TRPPrinterState::Finished; }

    const std::string& Title() const { return title_; }
    // The finished pages (while busy, those made so far).
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Page n, 1-based; nothing outside 1..PageCount.
    const TRPPage* Page(int n) const;
    // The report's paper; after a load the standard size matching the first page, when one
    // does, else that page's own size.
    const QPageSize& PaperSize() const { return paper_; }
    QPageLayout::Orientation Orientation() const { return orientation_; }

    // Generation side. BeginDoc drops what the printer held and makes it busy; the expected
    // page count (0 when unknown) drives the progress notices.
    void BeginDoc(const std::string& title, const QPageSize& paper = QPageSize(QPageSize::A4),
                  QPageLayout::Orientation orientation = QPageLayout::Portrait,
                  int expectedPages = 0);
    // A new page on the report's paper, or on its own; ends a page still open.
    TRPPage& NewPage();
    TRPPage& NewPage(const QPageSize& paper, QPageLayout::Orientation orientation);
    // The open page joins the finished ones, and "pages available" is announced.
    void EndPage();
    // Ends an open page; the printer is finished (progress 100, then pages available).
    void EndDoc();
    // Stops a generation: the pages are dropped and the printer is ready again. Does nothing
    // when not busy.
    void Cancel();
    // Changes with every BeginDoc, Cancel and Load, so a report can tell whether its
    // generation still runs in this printer.
    unsigned Generation() const { return generation_; }

    // Hooks. Without one, the calls do nothing.
    std::function<void()> OnPrintSetup;
    std::function<void(TRPExportFilter&)> OnExport;
    void PrintSetup();
    void Export(TRPExportFilter& filter);

    // The preview window that showed this printer was closed: passed on to the report it
    // works for, which may destroy the printer; nothing of it is touched afterwards.
    void PreviewClosed(QObject* window);

    // Finished only, else nothing: every page to the system's default printer, each on its own
    // paper. Throws platform::Exception when there is no printer or printing fails.
    void Print();
    // Finished only, else nothing: writes a report file, replacing `fileName` only once the
    // new file is complete. Throws "Cannot create file %s" when it cannot.
    void Save(const std::string& fileName);
    // From any state: cancels a generation, drops the report and the hooks, reads and checks
    // the whole file, then takes its pages and becomes finished. On failure it throws and
    // holds no report.
    void Load(const std::string& fileName);

Q_SIGNALS:
    void PagesAvailable(int count);
    void ProgressUpdate(int percent);

private:
    void Drop();
    void Post(void (TRPPrinter::*signal)(int), int value);
    void CloseOpenPage();
    void RequireBusy() const;

    QPointer<QObject> reportComponent_;
    TRPPrinterState state_ = TRPPrinterState::Ready;
    std::string title_;
    QPageSize paper_{QPageSize::A4};
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    std::vector<std::unique_ptr<TRPPage>> pages_;
    std::unique_ptr<TRPPage> open_;
    int expectedPages_ = 0;
    int lastProgress_ = -1;
    unsigned generation_ = 0;
};

} // namespace reportpack
