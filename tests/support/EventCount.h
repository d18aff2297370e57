#pragma once

#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

namespace testsupport {

// Counts the events of one type that reach an object (those `which` accepts, when given),
// before the object handles them.
class EventCount : public QObject {
public:
    EventCount(QObject* watched, QEvent::Type type, std::function<bool(const QEvent&)> which = {})
        : type_(type), which_(std::move(which)) {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_ && (!which_ || which_(*event))) {
            ++count;
        }
        return false;
    }

private:
    QEvent::Type type_;
    std::function<bool(const QEvent&)> which_;
};

} // namespace testsupport
