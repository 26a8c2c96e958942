// Answers modal dialogs from a test: the answer runs once the next modal
// dialog (one other than the modal dialog open now) is shown and active,
// inside that dialog's own event loop, so the test can fill it in and press
// its keys and buttons.
#pragma once

#include <functional>

class QDialog;

namespace testsupport {

// The answer must close the dialog; one still open five seconds after the
// answer (a button pressed by its Alt shortcut clicks a moment later) fails
// the test and is closed.
void AnswerNextModal(std::function<void(QDialog*)> answer);
// Drops the answers still waiting (a fixture's TearDown), so none can answer
// a dialog of a later test.
void CancelPendingAnswers();

} // namespace testsupport
