// The Change Order dialog: moves lists up and down; the first becomes the
// startup list.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QFrame;
class QListWidget;
class QPushButton;

namespace platform {
class Desktop;
}

class ChangeOrderDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangeOrderDialog(platform::Desktop& desktop, QWidget* parent = nullptr);

    QFrame* panel1;
    QListWidget* orderlist;
    QFrame* Panel2;
    QPushButton* upbtn;
    QPushButton* downbtn;
    QPushButton* savebtn;
    QPushButton* cancelbtn;
    // The names (without the startup mark) and locations, row i of each
    // belonging to row i of orderlist.
    std::vector<std::string> namelist;
    std::vector<std::string> locationlist;

    // Fills orderlist from namelist, the first row marked as the startup list.
    void FillOrderList();

    void upbtnClick();
    void downbtnClick();

protected:
    void reject() override;

private:
    platform::Desktop& desktop_;
};
