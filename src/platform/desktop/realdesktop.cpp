// The message box, the open-file dialog and the window list of the real
// desktop.
#include "platform/desktop/realdesktop.h"

#include "platform/windows/titlebar.h"
#include "platform/windows/windowlist.h"
#include "shared/codepage.h"
#include "shared/constants.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>

namespace platform {

namespace {

QString Text(const std::string& bytes) {
    return QString::fromStdString(shared::CodePageToUtf8(bytes));
}

// The window a message box or the open-file dialog belongs to: the active
// one, or, in the moment after a dialog closed and before the window manager
// activated the one beneath, the modal dialog or window still shown. A box
// that belongs to none is a window of its own, and where it is the only one
// shown (the main window is hidden while Manage Lists is open), closing it
// would end the program.
QWidget* Owner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow() && !top->isMinimized())
            return top;
    return nullptr;
}

void Box(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(shared::ApplicationTitle), text,
                    QMessageBox::Ok, Owner());
    // As wide as its title needs, however short the text: the window manager
    // would cut the title otherwise.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QMargins m = grid->contentsMargins();
        grid->addItem(
            new QSpacerItem(windows::TitleBarWidth(box.windowTitle()) - m.left() - m.right(), 0,
                            QSizePolicy::Fixed, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

} // namespace

void RealDesktop::ShowMessage(const std::string& text) {
    Box(Text(text));
}

void RealDesktop::ShowUtf8Message(const std::string& text) {
    Box(QString::fromStdString(text));
}

std::string RealDesktop::ChooseListFile(const std::string& startFolder) {
    QFileDialog dialog(Owner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(Text(startFolder));
    dialog.setNameFilter(QStringLiteral("Quillon List (*.qln)"));
    dialog.setDefaultSuffix(QStringLiteral("qln"));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::string();
    // A file whose path the code page cannot hold is refused, never renamed.
    const std::string chosen = dialog.selectedFiles().constFirst().toStdString();
    std::optional<std::string> path = shared::Utf8ToCodePage(chosen);
    if (!path) {
        Box(QString::fromStdString(shared::CannotHold("The file name \"" + chosen + "\"")));
        return std::string();
    }
    return *path;
}

std::vector<windows::WindowInfo> RealDesktop::ListWindows() {
    return windows::ListTopLevelWindows();
}

std::optional<int32_t> RealDesktop::SendWindowMessage(windows::WindowHandle window, uint32_t msg,
                                                      int64_t wparam, int64_t lparam) {
    return windows::SendWindowMessage(window, msg, wparam, lparam);
}

std::optional<int32_t> RealDesktop::SendWindowData(windows::WindowHandle window, uint32_t msg,
                                                   const std::string& data) {
    return windows::SendWindowData(window, msg, 0, data);
}

bool RealDesktop::SetForegroundWindow(windows::WindowHandle window) {
    return windows::SetForegroundWindow(window);
}

} // namespace platform
