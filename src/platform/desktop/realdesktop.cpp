// The message box, the open-file dialog and the window list of the real
// desktop.
#include "platform/desktop/realdesktop.h"

#include "platform/windows/windowlist.h"
#include "shared/constants.h"
#include "shared/cp1252.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {

namespace {

QString Text(const std::string& bytes) {
    return QString::fromStdString(shared::Cp1252ToUtf8(bytes));
}

std::string Bytes(const QString& text) {
    return shared::Utf8ToCp1252(text.toStdString()).value_or(std::string());
}

} // namespace

void RealDesktop::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(shared::ApplicationTitle), Text(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

std::string RealDesktop::ChooseListFile(const std::string& startFolder) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(Text(startFolder));
    dialog.setNameFilter(QStringLiteral("Quillon List (*.qln)"));
    dialog.setDefaultSuffix(QStringLiteral("qln"));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::string();
    return Bytes(dialog.selectedFiles().constFirst());
}

std::vector<windows::WindowInfo> RealDesktop::ListWindows() {
    return windows::ListTopLevelWindows();
}

std::optional<int32_t> RealDesktop::SendWindowMessage(windows::WindowHandle window, uint32_t msg,
                                                      int64_t wparam, int64_t lparam) {
    return windows::SendWindowMessage(window, msg, wparam, lparam);
}

bool RealDesktop::SetForegroundWindow(windows::WindowHandle window) {
    return windows::SetForegroundWindow(window);
}

} // namespace platform
