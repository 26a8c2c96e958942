// The confirmation dialog with Yes and No.
#pragma once

#include <QDialog>

class Tyesnoform : public QDialog {
    Q_OBJECT
public:
    explicit Tyesnoform(QWidget* parent = nullptr);
};
