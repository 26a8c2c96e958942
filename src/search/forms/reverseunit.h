// The Reverse Look-up dialog.
#pragma once

#include <QDialog>

class Treverseform : public QDialog {
    Q_OBJECT
public:
    explicit Treverseform(QWidget* parent = nullptr);
};
