/*
 * Draws a magnifier circling over a folder, driven by a timer that steps a frame number and asks
 * for a repaint. The painting depends on that number alone, so Start() and Stop() both set it to 0
 * to show the rest position.
 */
#include "ui/busyanimation.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {
// One round takes 16 * 80 = 1280 ms, in steps of 22.5 degrees.
constexpr int FrameCount = 16;
constexpr int FrameMs = 80;
} // namespace

namespace ui {

BusyAnimation::BusyAnimation(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Working"));
    timer_->setInterval(FrameMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % FrameCount;
        update();
    });
}

void BusyAnimation::Start() {
    frame_ = 0;
    timer_->start();
    update();
}

void BusyAnimation::Stop() {
    timer_->stop();
    frame_ = 0;
    update();
}

bool BusyAnimation::Active() const {
    return timer_->isActive();
}

void BusyAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The folder.
    p.setPen(QPen(QColor(120, 90, 0), 1));
    p.setBrush(QColor(230, 190, 60));
    p.drawRoundedRect(QRectF(4.5, 14.5, 16, 5), 1.5, 1.5);
    p.setBrush(QColor(250, 215, 90));
    p.drawRoundedRect(QRectF(4.5, 17.5, 39, 26), 2, 2);
    // A page standing in it.
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(10.5, 10.5, 26, 14));
    // The magnifier going round over the folder.
    double a = 2 * M_PI * frame_ / FrameCount;
    // The lens centre follows an ellipse: frame 0 puts it at (33, 28), frame 4 at (24, 34), since
    // y grows downwards. The handle is drawn from the same centre and so moves with it.
    QPointF c(24 + 9 * std::cos(a), 28 + 6 * std::sin(a));
    p.setPen(QPen(QColor(90, 60, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(5, 5), c + QPointF(10, 10));
    p.setPen(QPen(QColor(40, 40, 60), 1.5));
    p.setBrush(QColor(200, 230, 255, 200));
    p.drawEllipse(c, 7, 7);
}

} // namespace ui
