#include "catalogue/forms/dialoglook.h"

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace catalogue::forms {

void SetupListDialog(QDialog* dialog, const QString& caption, int width, int height) {
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    dialog->setFont(font);
    dialog->setFixedSize(width, height);
}

QFrame* LoweredPanel(QWidget* parent, int left, int top, int width, int height) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setGeometry(left, top, width, height);
    return panel;
}

QPushButton* DialogButton(QWidget* parent, const QString& caption, int left, int top, int width,
                          int height) {
    auto* button = new QPushButton(caption, parent);
    // Enter in an edit must not press the first button of the dialog.
    button->setAutoDefault(false);
    button->setGeometry(left, top, width, height);
    return button;
}

QLabel* DialogLabel(QWidget* parent, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace catalogue::forms
