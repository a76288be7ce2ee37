// Bounds the pointer traffic of the remote desktop: a burst of pointer input
// sends its first six messages, then moves are held back until 100 ms after
// the fifth, and the last held move goes out when that time is up. A change
// of the button state always goes out at once: a press or release that never
// arrived would leave a button held (or never pressed) on the remote.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace lumikon {

class PointerScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int kBurstLength = 5;
    static constexpr int kQuietMs = 100;

    explicit PointerScheduler(std::function<void(const QByteArray&)> write, QObject* parent = nullptr);

    // Off: every message goes out at once.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void submit(quint8 buttonMask, const QByteArray& message);

private slots:
    void handleMouseEventSchedular();

private:
    void send(quint8 buttonMask, const QByteArray& message);

    std::function<void(const QByteArray&)> write_;
    QTimer timer_;
    bool enabled_ = true;
    int count_ = 0;
    quint8 lastMask_ = 0;
    std::optional<QByteArray> heldMove_;
};

}  // namespace lumikon
