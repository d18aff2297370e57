// Draws the preview window's 12 tool-bar pictures into a folder (forms/RPPrev): for each, a
// 16 x 16 PNG and a 32 x 32 "@2x" PNG, both from the same drawing on a 16-unit grid, so the two
// sizes agree and each is sharp at its own pixel ratio. With --sheet FILE it also writes the
// pictures side by side, magnified, to look at.
//
//   cmake --build build --target preview-pictures

#include "RPPrevImages.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace {

// One style for all: a dark outline around every shape, white paper, blue for moves and
// zooms, and a few plain colours for the objects (printer, folder, disk).
const QColor Ink(0x30, 0x30, 0x30);
const QColor Paper(0xff, 0xff, 0xff);
const QColor Fold(0xd8, 0xd8, 0xd8);
const QColor TextLine(0xa0, 0xa0, 0xa0);
const QColor Blue(0x2f, 0x72, 0xd8);
const QColor BlueInk(0x14, 0x3c, 0x80);
const QColor Metal(0xc4, 0xc4, 0xc4);
const QColor MetalDark(0x80, 0x80, 0x80);
const QColor FolderBack(0xd9, 0xa4, 0x2c);
const QColor FolderFront(0xf7, 0xcf, 0x5a);
const QColor FolderInk(0x7a, 0x55, 0x08);
const QColor Light(0x2c, 0xb8, 0x3c);

QPen Outline(const QColor& colour, double width = 1) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void Shape(QPainter& p, const QPolygonF& shape, const QColor& fill, const QColor& ink) {
    p.setPen(Outline(ink));
    p.setBrush(fill);
    p.drawPolygon(shape);
}

void Box(QPainter& p, const QRectF& box, const QColor& fill, const QColor& ink) {
    p.setPen(Outline(ink));
    p.setBrush(fill);
    p.drawRect(box);
}

void Lines(QPainter& p, double left, double right, std::initializer_list<double> ys) {
    p.setPen(Outline(TextLine));
    for (double y : ys) {
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
}

// A sheet of paper with a folded top-right corner; `box` runs along pixel centres.
void Sheet(QPainter& p, const QRectF& box, bool lines = true) {
    const double fold = 3;
    Shape(p,
          QPolygonF({box.topLeft(), QPointF(box.right() - fold, box.top()),
                     QPointF(box.right(), box.top() + fold), box.bottomRight(), box.bottomLeft()}),
          Paper, Ink);
    Shape(p,
          QPolygonF({QPointF(box.right() - fold, box.top()),
                     QPointF(box.right() - fold, box.top() + fold),
                     QPointF(box.right(), box.top() + fold)}),
          Fold, Ink);
    if (lines) {
        p.setPen(Outline(TextLine));
        for (double y = box.top() + fold + 2; y < box.bottom() - 1; y += 2) {
            p.drawLine(QPointF(box.left() + 2, y), QPointF(box.right() - 2, y));
        }
    }
}

void Arrow(QPainter& p, const QPolygonF& shape) {
    Shape(p, shape, Blue, BlueInk);
}

// The triangle of a page move, pointing left or right, its flat side at `base`.
QPolygonF Triangle(double base, double tip) {
    return QPolygonF({QPointF(base, 2.5), QPointF(base, 13.5), QPointF(tip, 8)});
}

void WholePage(QPainter& p) {
    Sheet(p, QRectF(4.5, 3.5, 7, 9), false);
    Lines(p, 6.5, 9.5, {7.5, 9.5});
    // The four corners of the room the page is fitted into.
    p.setPen(Outline(BlueInk, 1));
    const double a = 0.5, b = 15.5, leg = 3;
    p.drawPolyline(QPolygonF({QPointF(a, a + leg), QPointF(a, a), QPointF(a + leg, a)}));
    p.drawPolyline(QPolygonF({QPointF(b - leg, a), QPointF(b, a), QPointF(b, a + leg)}));
    p.drawPolyline(QPolygonF({QPointF(a, b - leg), QPointF(a, b), QPointF(a + leg, b)}));
    p.drawPolyline(QPolygonF({QPointF(b - leg, b), QPointF(b, b), QPointF(b, b - leg)}));
}

void Zoom100(QPainter& p) {
    // "100" in block figures on whole pixels, each stroke one unit thick.
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    const double top = 3, height = 9;
    p.drawRect(QRectF(2, top, 2, height));
    p.drawRect(QRectF(1, top + 1, 1, 1));
    for (double left : {6.0, 11.0}) {
        QPainterPath zero;
        zero.addRect(QRectF(left, top, 4, height));
        QPainterPath hole;
        hole.addRect(QRectF(left + 1, top + 1, 2, height - 2));
        p.drawPath(zero.subtracted(hole));
    }
    p.setBrush(Blue);
    p.drawRect(QRectF(1, 13, 14, 1));
}

void PageWidth(QPainter& p) {
    Sheet(p, QRectF(3.5, 1.5, 9, 13));
    // Arrows out to both edges of the room.
    p.setPen(Outline(BlueInk));
    p.drawLine(QPointF(0.5, 4.5), QPointF(0.5, 11.5));
    p.drawLine(QPointF(15.5, 4.5), QPointF(15.5, 11.5));
    Arrow(p, QPolygonF({QPointF(1.5, 8), QPointF(5.5, 4.5), QPointF(5.5, 6.5), QPointF(10.5, 6.5),
                        QPointF(10.5, 4.5), QPointF(14.5, 8), QPointF(10.5, 11.5),
                        QPointF(10.5, 9.5), QPointF(5.5, 9.5), QPointF(5.5, 11.5)}));
}

void FirstPage(QPainter& p) {
    Box(p, QRectF(2.5, 2.5, 2, 11), Blue, BlueInk);
    Arrow(p, Triangle(13.5, 6));
}

void PreviousPage(QPainter& p) {
    Arrow(p, Triangle(11.5, 4));
}

void NextPage(QPainter& p) {
    Arrow(p, Triangle(4.5, 12));
}

void LastPage(QPainter& p) {
    Arrow(p, Triangle(2.5, 10));
    Box(p, QRectF(11.5, 2.5, 2, 11), Blue, BlueInk);
}

// A printer, its paper going in at the top and out at the front, within `w` x 12 units.
void Printer(QPainter& p, double w) {
    Box(p, QRectF(3.5, 1.5, w - 6, 5), Paper, Ink);
    QPainterPath body;
    body.addRoundedRect(QRectF(0.5, 5.5, w, 6), 1, 1);
    p.setPen(Outline(Ink));
    p.setBrush(Metal);
    p.drawPath(body);
    p.setPen(Outline(MetalDark));
    p.drawLine(QPointF(1.5, 10.5), QPointF(w - 0.5, 10.5));
    p.setPen(Qt::NoPen);
    p.setBrush(Light);
    p.drawRect(QRectF(w - 2, 7, 1, 1));
    Box(p, QRectF(3.5, 9.5, w - 6, 5), Paper, Ink);
    Lines(p, 5.5, w - 3.5, {11.5, 13.5});
}

void Print(QPainter& p) {
    p.translate(0, 0.5);
    Printer(p, 15);
}

void PrintSetup(QPainter& p) {
    Printer(p, 12);
    // A gear over the printer's corner.
    const QPointF centre(11.5, 11.5);
    QPainterPath gear;
    for (int tooth = 0; tooth < 8; ++tooth) {
        QPainterPath t;
        t.addRect(QRectF(-0.9, -4.5, 1.8, 2.2));
        gear.addPath(QTransform().rotate(tooth * 45).map(t));
    }
    gear.addEllipse(QPointF(0, 0), 3.2, 3.2);
    gear = gear.simplified();
    QPainterPath hole;
    hole.addEllipse(QPointF(0, 0), 1.2, 1.2);
    gear = gear.subtracted(hole);
    p.save();
    p.translate(centre);
    p.setPen(Outline(BlueInk, 0.8));
    p.setBrush(Blue);
    p.drawPath(gear);
    p.restore();
}

void LoadReport(QPainter& p) {
    // An open folder: the back with its tab, a sheet inside, the front flap tipped forward.
    Shape(p,
          QPolygonF({QPointF(0.5, 3.5), QPointF(5.5, 3.5), QPointF(6.5, 4.5), QPointF(13.5, 4.5),
                     QPointF(13.5, 13.5), QPointF(0.5, 13.5)}),
          FolderBack, FolderInk);
    Box(p, QRectF(3.5, 2.5, 8, 7), Paper, Ink);
    Lines(p, 5.5, 9.5, {4.5, 6.5});
    Shape(
        p,
        QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(0.5, 13.5)}),
        FolderFront, FolderInk);
}

void SaveReport(QPainter& p) {
    // A diskette: the body with a cut corner, its metal shutter and its label.
    Shape(p,
          QPolygonF({QPointF(1.5, 1.5), QPointF(12.5, 1.5), QPointF(14.5, 3.5), QPointF(14.5, 14.5),
                     QPointF(1.5, 14.5)}),
          Blue, BlueInk);
    Box(p, QRectF(4.5, 1.5, 7, 5), Metal, Ink);
    p.setPen(Qt::NoPen);
    p.setBrush(MetalDark);
    p.drawRect(QRectF(8, 2.5, 2, 3));
    Box(p, QRectF(3.5, 8.5, 9, 6), Paper, Ink);
    Lines(p, 5.5, 10.5, {10.5, 12.5});
}

void GoToPage(QPainter& p) {
    Sheet(p, QRectF(5.5, 1.5, 9, 13));
    // An arrow into the page.
    Arrow(p, QPolygonF({QPointF(0.5, 6.5), QPointF(6.5, 6.5), QPointF(6.5, 3.5), QPointF(11.5, 8),
                        QPointF(6.5, 12.5), QPointF(6.5, 9.5), QPointF(0.5, 9.5)}));
}

const std::function<void(QPainter&)> Drawings[] = {
    WholePage, Zoom100,    PageWidth, FirstPage,  PreviousPage, NextPage,
    LastPage,  PrintSetup, Print,     LoadReport, SaveReport,   GoToPage,
};
static_assert(std::size(Drawings) == RPPrevImages::Names.size());

QImage Draw(int index, int scale) {
    QImage image(RPPrevImages::Size * scale, RPPrevImages::Size * scale,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    Drawings[index](painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Both sizes of every picture, magnified to the same size on a light and on a dark ground.
QImage Sheet() {
    const int cell = 4 * 16 + 8;
    const int count = static_cast<int>(std::size(Drawings));
    QImage sheet(count * cell, 4 * cell, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    painter.fillRect(0, 0, sheet.width(), 2 * cell, QColor(0xf0, 0xf0, 0xf0));
    painter.fillRect(0, 2 * cell, sheet.width(), 2 * cell, QColor(0x40, 0x40, 0x40));
    for (int index = 0; index < count; ++index) {
        for (int row = 0; row < 4; ++row) {
            const int scale = row % 2 == 0 ? 1 : 2;
            const QImage image = Draw(index, scale).scaled(64, 64);
            painter.drawImage(index * cell + 4, row * cell + 4, image);
        }
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--sheet")) {
        std::fprintf(stderr, "Usage: %s FOLDER [--sheet FILE]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int index = 0; index < static_cast<int>(std::size(Drawings)); ++index) {
        const QString name = QLatin1String(RPPrevImages::Names[static_cast<std::size_t>(index)]);
        for (const auto& [scale, suffix] :
             {std::pair{1, QStringLiteral(".png")}, std::pair{2, QStringLiteral("@2x.png")}}) {
            const QString path = folder.filePath(name + suffix);
            if (!Draw(index, scale).save(path, "PNG")) {
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    if (argc == 4 && !Sheet().save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "Cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
