// The Change Order dialog.
#pragma once

#include <QDialog>

class Torderform : public QDialog {
    Q_OBJECT
public:
    explicit Torderform(QWidget* parent = nullptr);
};
