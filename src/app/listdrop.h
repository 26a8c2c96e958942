// Files of cards (vCard) or rows (CSV, as qln export writes it) dropped on
// the main window: read as qln import reads them, with its rules and
// refusals, counted, and after a question that says how many listings will
// be added, merged into the open list under the busy panel.
#pragma once

#include <QObject>

class PhoneBookWindow;
class QWidget;

class ListDrop : public QObject {
    Q_OBJECT
public:
    // Takes the drops on the window and on each of its controls that would
    // take a dropped text itself (the name edit).
    explicit ListDrop(PhoneBookWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PhoneBookWindow& window_;
};
