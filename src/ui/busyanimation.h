// The small animation of the busy panel: a magnifier searching over a folder.
#pragma once

#include <QWidget>

class QTimer;

namespace ui {

class BusyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit BusyAnimation(QWidget* parent = nullptr);
    void Start();
    void Stop();
    bool Active() const;
    int Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_;
    int frame_ = 0;
};

} // namespace ui
