// The Remove List dialog.
#pragma once

#include <QDialog>

class Tremoveform : public QDialog {
    Q_OBJECT
public:
    explicit Tremoveform(QWidget* parent = nullptr);
};
