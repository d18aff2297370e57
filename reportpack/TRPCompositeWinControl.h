#pragma once

#include <QObject>
#include <functional>

namespace reportpack {

class TRPPrinter;

// A composite report control: a printer may work for it; it has no preview settings and
// takes the preview-closed notice.
class TRPCompositeWinControl : public QObject {
    Q_OBJECT
public:
    explicit TRPCompositeWinControl(QObject* parent = nullptr);
    ~TRPCompositeWinControl() override;

    // Calls OnPreviewClosed, which may delete the printer.
    virtual void PreviewClosed(TRPPrinter* printer, QObject* window);
    std::function<void(TRPPrinter*, QObject*)> OnPreviewClosed;
};

} // namespace reportpack
