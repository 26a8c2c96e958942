// Answers modal dialogs from a test: the answer runs once the next modal
// dialog (one other than the modal dialog open now) is shown, inside that
// dialog's own event loop, so the test can fill it in and press its buttons.
#pragma once

#include <functional>

class QDialog;

namespace testsupport {

void AnswerNextModal(std::function<void(QDialog*)> answer);
// Drops the answers still waiting (a fixture's TearDown), so none can answer
// a dialog of a later test.
void CancelPendingAnswers();

} // namespace testsupport
