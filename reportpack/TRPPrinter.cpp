/*
 * Collects a report's pages, recorded one at a time or read whole from a file, and hands them to
 * printing and saving. Recording runs from BeginDoc through NewPage to EndDoc; the page being
 * drawn stays outside the page count until the next NewPage, EndPage or EndDoc moves it into
 * pages_. Progress and page counts go out as queued signals, tagged with a generation number that
 * Drop raises when a report is started, cancelled or loaded over.
 */
#include "TRPPrinter.h"

#include "Exception.h"
#include "PagePrinter.h"
#include "ReportFileReader.h"
#include "ReportFileWriter.h"
#include "SafeFileWriter.h"
#include "TCustomRPReport.h"
#include "TRPCompositeWinControl.h"

#include <QMetaObject>
#include <algorithm>

namespace reportpack {

TRPPrinter::TRPPrinter(QObject* reportComponent, QObject* parent)
    : QObject(parent), reportComponent_(reportComponent) {}

TRPPrinter::~TRPPrinter() = default;

// The pointer is borrowed: Drop clears pages_, so a caller that needs the page longer copies it,
// as TRPPreview does.
const TRPPage* TRPPrinter::Page(int n) const {
    if (n < 1 || n > PageCount()) {
        return nullptr;
    }
    return pages_[static_cast<std::size_t>(n - 1)].get();
}

void TRPPrinter::Drop() {
    ++generation_;
    pages_.clear();
    open_.reset();
    title_.clear();
    expectedPages_ = 0;
    // No percentage equals -1, so a first page at 0 percent (1 of 200) is still posted.
    lastProgress_ = -1;
    state_ = TRPPrinterState::Ready;
}

// Queued on this object: dropped when the printer goes first, and dropped when the report it
// belonged to was cancelled or replaced meanwhile.
void TRPPrinter::Post(void (TRPPrinter::*signal)(int), int value) {
    const unsigned generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, signal, value, generation] {
            if (generation == generation_) {
                (this->*signal)(value);
            }
        },
        Qt::QueuedConnection);
}

void TRPPrinter::RequireBusy() const {
    if (state_ != TRPPrinterState::Busy) {
        throw platform::Exception("The report printer is not generating a report");
    }
}

void TRPPrinter::BeginDoc(const std::string& title, const QPageSize& paper,
                          QPageLayout::Orientation orientation, int expectedPages) {
    // Checked before Drop, so that refused paper leaves the former report untouched.
    const TRPPage check(paper, orientation); // throws on paper no page can have
    Drop();
    title_ = title;
    paper_ = paper;
    orientation_ = orientation;
    // Zero means the length is unknown: the only progress posted is then EndDoc's 100.
    expectedPages_ = std::max(0, expectedPages);
    state_ = TRPPrinterState::Busy;
}

TRPPage& TRPPrinter::NewPage() {
    return NewPage(paper_, orientation_);
}

TRPPage& TRPPrinter::NewPage(const QPageSize& paper, QPageLayout::Orientation orientation) {
    RequireBusy();
    // Built before the open page is closed: if this throws, that page stays open and nothing is
    // announced.
    auto page = std::make_unique<TRPPage>(paper, orientation);
    CloseOpenPage();
    open_ = std::move(page);
    return *open_;
}

void TRPPrinter::CloseOpenPage() {
    if (!open_) {
        return;
    }
    pages_.push_back(std::move(open_));
    const int count = PageCount();
    if (expectedPages_ > 0) {
        // 100 is left to EndDoc. With 3 pages expected, the pages give 33, 66 and 99; a fourth is
        // capped at 99 and not posted again.
        const int percent = std::min(99, static_cast<int>(100LL * count / expectedPages_));
        if (percent != lastProgress_) {
            lastProgress_ = percent;
            Post(&TRPPrinter::ProgressUpdate, percent);
        }
    }
    Post(&TRPPrinter::PagesAvailable, count);
}

void TRPPrinter::EndPage() {
    RequireBusy();
    CloseOpenPage();
}

void TRPPrinter::EndDoc() {
    RequireBusy();
    CloseOpenPage();
    state_ = TRPPrinterState::Finished;
    lastProgress_ = 100;
    Post(&TRPPrinter::ProgressUpdate, 100);
    // For a report without pages this is the only count sent, 0.
    Post(&TRPPrinter::PagesAvailable, PageCount());
}

void TRPPrinter::Cancel() {
    if (state_ == TRPPrinterState::Busy) {
        Drop();
    }
}

void TRPPrinter::PrintSetup() {
    if (OnPrintSetup) {
        OnPrintSetup();
    }
}

void TRPPrinter::Export(TRPExportFilter& filter) {
    if (OnExport) {
        OnExport(filter);
    }
}

void TRPPrinter::PreviewClosed(QObject* window) {
    // The receiver may delete this printer: nothing of it is used after the call.
    QObject* component = reportComponent_;
    // With no component, or one of another type, nothing is called.
    if (auto* report = qobject_cast<TCustomRPReport*>(component)) {
        report->PreviewClosed(this, window);
    } else if (auto* control = qobject_cast<TRPCompositeWinControl*>(component)) {
        control->PreviewClosed(this, window);
    }
}

void TRPPrinter::Print() {
    if (!Finished()) {
        return;
    }
    PagePrinter::PrintOnDefaultPrinter(title_, pages_);
}

void TRPPrinter::Save(const std::string& fileName) {
    if (!Finished()) {
        return;
    }
    SafeFileWriter::Write(fileName, ReportFileWriter(title_, pages_).Bytes());
}

void TRPPrinter::Load(const std::string& fileName) {
    // A failed read therefore leaves an empty printer in the Ready state, its handlers cleared.
    Drop();
    OnPrintSetup = nullptr;
    OnExport = nullptr;
    ReportFileContents contents = ReportFileReader::ReadFile(fileName);
    title_ = std::move(contents.title);
    pages_ = std::move(contents.pages);
    if (!pages_.empty()) {
        const TRPPage& first = *pages_.front();
        orientation_ = first.Orientation();
        QPageSize::PageSizeId id = first.PageSize().id();
        // Custom paper is matched by its points within Qt's tolerance: 595 x 842 becomes A4.
        // Without a match the custom size stays.
        if (id == QPageSize::Custom) {
            id = QPageSize::id(first.PageSize().size(QPageSize::Point), QPageSize::Point,
                               QPageSize::FuzzyMatch);
        }
        paper_ = id != QPageSize::Custom ? QPageSize(id) : first.PageSize();
    } else {
        paper_ = QPageSize(QPageSize::A4);
        orientation_ = QPageLayout::Portrait;
    }
    state_ = TRPPrinterState::Finished;
}

} // namespace reportpack
