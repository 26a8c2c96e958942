#include "gui_support/modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace testsupport {

namespace {

QObject& Pending() {
    static QObject owner;
    return owner;
}

} // namespace

void AnswerNextModal(std::function<void(QDialog*)> answer) {
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer(&Pending());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, before, answer]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == before || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
}

void CancelPendingAnswers() {
    for (QTimer* timer : Pending().findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        delete timer;
}

} // namespace testsupport
