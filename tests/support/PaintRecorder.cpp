#include "PaintRecorder.h"

#include <QPaintEngine>

namespace testsupport {

class PaintRecorder::Engine : public QPaintEngine {
public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF&, const QTextItem& item) override {
        texts.push_back(item.text());
    }
    void drawRects(const QRect*, int count) override { shapes += count; }
    void drawRects(const QRectF*, int count) override { shapes += count; }
    void drawLines(const QLine*, int count) override { shapes += count; }
    void drawLines(const QLineF*, int count) override { shapes += count; }
    void drawEllipse(const QRectF&) override { ++shapes; }
    void drawEllipse(const QRect&) override { ++shapes; }
    void drawPath(const QPainterPath&) override { ++shapes; }
    void drawPoints(const QPointF*, int count) override { shapes += count; }
    void drawPoints(const QPoint*, int count) override { shapes += count; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++shapes; }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++shapes; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++shapes; }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { ++shapes; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        ++shapes;
    }

    std::vector<QString> texts;
    int shapes = 0;
};

PaintRecorder::PaintRecorder(QSize size) : size_(size), engine_(std::make_unique<Engine>()) {}

PaintRecorder::~PaintRecorder() = default;

QPaintEngine* PaintRecorder::paintEngine() const {
    return engine_.get();
}

const std::vector<QString>& PaintRecorder::Texts() const {
    return engine_->texts;
}

int PaintRecorder::Shapes() const {
    return engine_->shapes;
}

int PaintRecorder::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmWidthMM:
        return size_.width() * 254 / 960;
    case PdmHeightMM:
        return size_.height() * 254 / 960;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}

} // namespace testsupport
