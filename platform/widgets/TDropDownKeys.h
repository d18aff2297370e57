#pragma once

#include <QObject>

class QComboBox;

namespace platform {

// The keys of an opened drop-down list with nothing chosen: the first Down (or Up) highlights
// the first item. (Qt's list makes its first item current without highlighting it when it
// opens, so Down went on to the second item, and a one-item list highlighted nothing.)
class TDropDownKeys : public QObject {
    Q_OBJECT
public:
    // Watches the list's drop-down; lives as long as the combo box.
    static void Install(QComboBox* comboBox);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TDropDownKeys(QComboBox* comboBox);
    QComboBox* comboBox_;
};

} // namespace platform
