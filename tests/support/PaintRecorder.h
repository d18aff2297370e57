#pragma once

#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

namespace testsupport {

// A paint device that keeps the texts painted on it and counts the shapes, to see what a
// widget paints when it is rendered onto it (QWidget::render).
class PaintRecorder : public QPaintDevice {
public:
    explicit PaintRecorder(QSize size);
    ~PaintRecorder() override;

    QPaintEngine* paintEngine() const override;
    const std::vector<QString>& Texts() const;
    int Shapes() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize size_;
    std::unique_ptr<Engine> engine_;
};

} // namespace testsupport
