#include "catalogue/forms/installlistdialog.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/forms/dialoglook.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "shared/constants.h"
#include "ui/confirmdialog.h"
#include "ui/toolkit.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

using catalogue::forms::FileNamePart;

InstallListDialog::InstallListDialog(platform::Desktop& desktop, QWidget* parent)
    : ListEntryDialog(
          desktop, parent,
          {QStringLiteral("Install New List"), 356, 109, 82, QStringLiteral("&Install"), 86}) {
    linkonly = ui::Named(
        new QCheckBox(
            QStringLiteral(
                "Create link only (Access file from its current location as on networks)"),
            Panel1),
        "linkonly");
    linkonly->setGeometry(6, 58, 341, 21);
    firstFocus_ = Browsebtn;
    replace_ = new ConfirmDialog(this);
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

// The lists of the catalogue in appDir, none where it cannot be read.
catalogue::ListCatalogue ListsInCatalogue(const std::string& appDir) {
    try {
        const std::string path = catalogue::CataloguePath(appDir);
        if (platform::FileExists(path))
            return catalogue::ReadCatalogue(path);
    } catch (const std::exception&) {
    }
    return {};
}

} // namespace

bool InstallListDialog::Accept() {
    if (linkonly->isChecked())
        return true;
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
        // The file of a list the catalogue holds is replaced only when the
        // user says so: the copy would take that list's listings away.
        for (const catalogue::CatalogueEntry& list : ListsInCatalogue(appDir_)) {
            if (!platform::SameFile(list.location, target))
                continue;
            if (!replace_->Ask("Replace the file of the list \"" + list.name + "\"?"))
                return false;
            break;
        }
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
