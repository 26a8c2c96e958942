// A list file that the desktop asks the program to open (a file manager
// starts "quillon FILE.qln", and a running copy is handed the path): it waits
// until the main window is free, with no modal dialog, popup or command at
// work and the window shown, then the window opens it.
#pragma once

#include <QObject>

#include <string>

class PhoneBookWindow;
class QTimer;

class ListFileOpening : public QObject {
    Q_OBJECT
public:
    explicit ListFileOpening(PhoneBookWindow& window);

    // The file to open; a later request takes the place of one still waiting.
    void Request(const std::string& path);
    bool Waiting() const { return !path_.empty(); }

private:
    void TryNow();
    bool WindowFree() const;

    PhoneBookWindow& window_;
    std::string path_;
    QTimer* retry_;
};
