/*
 * Polls from the event loop with one timer per waiting answer, so a call made before a blocking
 * exec() still acts inside it; all the timers share one parent, through which they are cancelled.
 */
#include "gui_support/modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

QObject& Pending() {
    static QObject owner;
    return owner;
}

} // namespace

void AnswerNextModal(std::function<void(QDialog*)> answer) {
    // A QPointer turns null if that window is destroyed, so a new dialog at the same address still
    // counts as new.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer(&Pending());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, before, answer]() {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == before || !dialog->isVisible())
            return;
        // Stopped first, as the waits below run events and another timeout would answer twice.
        timer->stop();
        timer->deleteLater();
        if (!QTest::qWaitForWindowActive(dialog))
            ADD_FAILURE() << "the dialog did not become active";
        answer(dialog);
        if (dialog && !QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 5000)) {
            ADD_FAILURE() << "the dialog is still open";
            // Ends a blocking exec(), so the test fails instead of hanging.
            dialog->done(-1);
        }
    });
    timer->start();
}

void CancelPendingAnswers() {
    for (QTimer* timer : Pending().findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        delete timer;
}

} // namespace testsupport
