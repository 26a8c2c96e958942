// The Add Listing dialog.
#pragma once

#include <QDialog>

class Taddresidentform : public QDialog {
    Q_OBJECT
public:
    explicit Taddresidentform(QWidget* parent = nullptr);
};
