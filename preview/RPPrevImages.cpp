#include "RPPrevImages.h"

#include <QPixmap>

// The pictures live in a static library: their registration must be pulled in by hand.
static void InitPreviewResources() {
    Q_INIT_RESOURCE(RPPrev);
}

namespace RPPrevImages {

QString Path(int index) {
    return QStringLiteral(":/forms/RPPrev/") +
           QLatin1String(Names.at(static_cast<std::size_t>(index))) + QStringLiteral(".png");
}

QString Path2x(int index) {
    QString path = Path(index);
    return path.insert(path.size() - 4, QStringLiteral("@2x"));
}

QList<QIcon> Load() {
    InitPreviewResources();
    QList<QIcon> images;
    for (int index = 0; index < static_cast<int>(Names.size()); ++index) {
        // Both sizes, whatever the pixel ratio at the time: a window may move to a screen of
        // another ratio.
        QIcon icon;
        icon.addPixmap(QPixmap(Path(index)));
        QPixmap large(Path2x(index));
        large.setDevicePixelRatio(2);
        icon.addPixmap(large);
        images.append(icon);
    }
    return images;
}

} // namespace RPPrevImages
