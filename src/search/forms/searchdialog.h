// The Advanced Search dialog.
#pragma once

#include <QDialog>

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit SearchDialog(QWidget* parent = nullptr);
};
