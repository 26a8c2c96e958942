// The main window: the name edit, the name list, the card, the toolbar and
// the list strip; the module's state (AppDir, the current list, the browser).
#pragma once

#include <QWidget>

class Tphonebookform : public QWidget {
    Q_OBJECT
public:
    explicit Tphonebookform(QWidget* parent = nullptr);
};
