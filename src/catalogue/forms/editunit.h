// The Edit List Properties dialog.
#pragma once

#include <QDialog>

class Teditform : public QDialog {
    Q_OBJECT
public:
    explicit Teditform(QWidget* parent = nullptr);
};
