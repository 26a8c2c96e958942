// The Edit Listing dialog.
#pragma once

#include <QDialog>

class Teditresidentform : public QDialog {
    Q_OBJECT
public:
    explicit Teditresidentform(QWidget* parent = nullptr);
};
