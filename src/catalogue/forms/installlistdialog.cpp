#include "catalogue/forms/installlistdialog.h"

#include "platform/desktop.h"

#include "catalogue/forms/dialoglook.h"
#include "catalogue/forms/listfields.h"
#include "platform/files.h"
#include "shared/constants.h"
#include "ui/toolkit.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

using namespace catalogue::forms;

InstallListDialog::InstallListDialog(platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent), desktop_(desktop) {
    SetupListDialog(this, QStringLiteral("Install New List"), 356, 109);
    Panel1 = LoweredPanel(this, 2, 1, 353, 82);
    const ListFieldControls fields = AddListFields(Panel1);
    listname = fields.listname;
    listlocation = fields.listlocation;
    Browsebtn = fields.Browsebtn;
    linkonly = new QCheckBox(
        QStringLiteral("Create link only (Access file from its current location as on networks)"),
        Panel1);
    linkonly->setGeometry(6, 58, 341, 21);
    installbtn = DialogButton(this, QStringLiteral("&Install"), 101, 86, 75, 21);
    cancelbtn = DialogButton(this, QStringLiteral("&Cancel"), 180, 86, 75, 21);

    connect(Browsebtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { BrowsebtnClick(); }); });
    connect(installbtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { installbtnClick(); }); });
    connect(cancelbtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

void InstallListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Browsebtn->setFocus();
}

void InstallListDialog::reject() {
    done(ui::mrCancel);
}

void InstallListDialog::BrowsebtnClick() {
    catalogue::forms::BrowsebtnClick(desktop_, appDir_, listname, listlocation);
}

void InstallListDialog::installbtnClick() {
    if (!CheckListFields(desktop_, listname, listlocation))
        return;
    if (!linkonly->isChecked() && !CopyIntoAppDir())
        return;
    done(ui::mrOk);
}

namespace {

constexpr const char* ErrorCopying = "Error copying file! ";

// Puts a window's caption back when the scope ends.
class CaptionGuard {
public:
    explicit CaptionGuard(QWidget* window) : window_(window), caption_(window->windowTitle()) {}
    ~CaptionGuard() { window_->setWindowTitle(caption_); }
    CaptionGuard(const CaptionGuard&) = delete;
    CaptionGuard& operator=(const CaptionGuard&) = delete;

private:
    QWidget* window_;
    QString caption_;
};

} // namespace

bool InstallListDialog::CopyIntoAppDir() {
    const std::string source = ui::ToBytes(listlocation->text());
    const std::string file = FileNamePart(source);
    const std::string target = appDir_ + file;
    // The application folder's own files are never replaced by a list.
    for (const char* own : {shared::CatalogueFileName, shared::PreferencesFileName,
                            shared::ProgramFileName, shared::CompanionFileName}) {
        if (file == own) {
            desktop_.ShowMessage(ErrorCopying +
                                 ("\"" + file + "\" is a file of the program itself"));
            return false;
        }
    }
    // A file that already lies in the application folder is used as it is.
    if (!platform::SameFile(source, target)) {
        std::string failure;
        {
            CaptionGuard caption(this);
            setWindowTitle(QString::fromLatin1(shared::msg::CopyingFile));
            ui::HourglassGuard hourglass;
            try {
                // The copy replaces the target, read-only or not, only once
                // it is complete.
                platform::CopyFileReplacing(source, target);
            } catch (const platform::FileError& e) {
                failure = e.what();
            }
        }
        if (!failure.empty()) {
            desktop_.ShowMessage(ErrorCopying + failure);
            return false;
        }
    }
    listlocation->setText(ui::FromBytes(target));
    return true;
}
