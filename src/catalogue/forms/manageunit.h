// The Manage Lists dialog: the catalogue as a tree and its commands.
#pragma once

#include <QDialog>

class Tmanageform : public QDialog {
    Q_OBJECT
public:
    explicit Tmanageform(QWidget* parent = nullptr);
};
