// The Install New List dialog.
#pragma once

#include <QDialog>

class Tinstallform : public QDialog {
    Q_OBJECT
public:
    explicit Tinstallform(QWidget* parent = nullptr);
};
