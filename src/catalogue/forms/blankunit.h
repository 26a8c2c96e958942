// The New Blank List dialog.
#pragma once

#include <QDialog>

class Tblankform : public QDialog {
    Q_OBJECT
public:
    explicit Tblankform(QWidget* parent = nullptr);
};
