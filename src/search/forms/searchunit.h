// The Advanced Search dialog.
#pragma once

#include <QDialog>

class Tsearchform : public QDialog {
    Q_OBJECT
public:
    explicit Tsearchform(QWidget* parent = nullptr);
};
