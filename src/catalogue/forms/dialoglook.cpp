/*
 * Sets up the window and buttons that the list dialogs share; their children are placed at fixed
 * pixel positions, which is why the size is fixed too.
 */
#include "catalogue/forms/dialoglook.h"

#include "ui/formparts.h"

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace catalogue::forms {

void SetupListDialog(QDialog* dialog, const QString& caption, int width, int height) {
    dialog->setWindowTitle(caption);
    // CustomizeWindowHint switches off the default title bar hints, so only the title asked for
    // here remains.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setFont(ui::PixelFont(QStringLiteral("MS Sans Serif"), 11));
    dialog->setFixedSize(width, height);
}

QPushButton* DialogButton(QWidget* parent, const QString& caption, int left, int top, int width,
                          int height) {
    auto* button = new QPushButton(caption, parent);
    // Enter in an edit must not press the first button of the dialog.
    button->setAutoDefault(false);
    button->setGeometry(left, top, width, height);
    return button;
}

} // namespace catalogue::forms
