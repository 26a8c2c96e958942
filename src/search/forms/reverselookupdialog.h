// The Reverse Look-up dialog.
#pragma once

#include <QDialog>

class ReverseLookupDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReverseLookupDialog(QWidget* parent = nullptr);
};
