// The Preferences dialog: the three settings and the shortcut choices.
#pragma once

#include <QDialog>

class Tprefform : public QDialog {
    Q_OBJECT
public:
    explicit Tprefform(QWidget* parent = nullptr);
};
