/*
 * Edits a copy of each list's sync settings through one set of fields shared by all rows. lists_,
 * settings_ and passwords_ run in parallel, and shown_ is the row the fields stand for, or -1 for
 * none. A change of row makes Show store the old row through Take and then load the new one. OK
 * takes the fields, checks the addresses and accepts; nothing is written until Keep is called,
 * which does not check them again.
 */
#include "syncsettingsdialog.h"

#include "carddav/passwords.h"
#include "shared/codepage.h"
#include "shared/constants.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The intervals offered, in minutes.
const int Intervals[] = {0, 15, 60};
// In the order of Intervals, as the box's index picks the minutes: index 1 is 15. The loop in Show
// counts to 3, so one interval more changes all three places.
const char* const IntervalNames[] = {"Off", "Every 15 minutes", "Hourly"};

QString Utf8(const std::string& codePage) {
    return QString::fromStdString(shared::CodePageToUtf8(codePage));
}

} // namespace

SyncSettingsDialog::SyncSettingsDialog(
    const std::vector<std::pair<std::string, std::string>>& lists,
    std::vector<listsync::ListSyncSettings> settings, QWidget* parent)
    : QDialog(parent), lists_(lists), passwords_(lists.size()) {
    setObjectName("SyncSettingsDialog");
    setWindowTitle("Sync Settings");
    // Matched by location, not by name; a list without a setting starts with an empty one. A
    // setting whose location is not in lists gets no row, so Settings leaves it out.
    for (const auto& [name, location] : lists_) {
        listsync::ListSyncSettings s;
        s.list = location;
        for (const auto& kept : settings)
            if (kept.list == location)
                s = kept;
        settings_.push_back(s);
    }
    listlist = new QListWidget(this);
    listlist->setObjectName("listlist");
    for (const auto& [name, location] : lists_)
        listlist->addItem(Utf8(name));
    urledit = new QLineEdit(this);
    urledit->setObjectName("urledit");
    urledit->setPlaceholderText("https://contacts.example.com/");
    useredit = new QLineEdit(this);
    useredit->setObjectName("useredit");
    passwordedit = new QLineEdit(this);
    passwordedit->setObjectName("passwordedit");
    passwordedit->setEchoMode(QLineEdit::Password);
    passwordedit->setPlaceholderText("(left empty: kept as it is)");
    intervalbox = new QComboBox(this);
    intervalbox->setObjectName("intervalbox");
    for (const char* name : IntervalNames)
        intervalbox->addItem(name);

    auto* form = new QFormLayout;
    form->addRow("&Address book:", urledit);
    form->addRow("&User name:", useredit);
    form->addRow("&Password:", passwordedit);
    form->addRow("&Sync:", intervalbox);
    auto* note = new QLabel("The password is kept in the desktop's secret service.", this);
    note->setWordWrap(true);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(note);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(listlist, 2);
    top->addLayout(right, 3);
    okbtn = new QPushButton("OK", this);
    okbtn->setObjectName("okbtn");
    okbtn->setDefault(true);
    cancelbtn = new QPushButton("Cancel", this);
    cancelbtn->setObjectName("cancelbtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbtn);
    buttons->addWidget(cancelbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(620, 300);

    connect(listlist, &QListWidget::currentRowChanged, this, &SyncSettingsDialog::Show);
    connect(okbtn, &QPushButton::clicked, this, &SyncSettingsDialog::okbtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
    // Selecting the first row must come after the connect above, since its signal calls Show,
    // which fills the fields.
    if (!lists_.empty())
        listlist->setCurrentRow(0);
    else
        for (QWidget* w : {static_cast<QWidget*>(urledit), static_cast<QWidget*>(useredit),
                           static_cast<QWidget*>(passwordedit), static_cast<QWidget*>(intervalbox)})
            w->setEnabled(false);
}

void SyncSettingsDialog::Take() {
    if (shown_ < 0)
        return;
    listsync::ListSyncSettings& s = settings_[static_cast<std::size_t>(shown_)];
    s.url = urledit->text().trimmed().toStdString();
    s.user = useredit->text().trimmed().toStdString();
    // With nothing chosen the index is -1, taken here as 0, Off.
    s.minutes = Intervals[std::max(0, intervalbox->currentIndex())];
    passwords_[static_cast<std::size_t>(shown_)] = passwordedit->text();
}

void SyncSettingsDialog::Show(int row) {
    // Must come before shown_ changes, or the old row's text would be stored under the new row.
    Take();
    shown_ = row;
    if (row < 0)
        return;
    const listsync::ListSyncSettings& s = settings_[static_cast<std::size_t>(row)];
    urledit->setText(QString::fromStdString(s.url));
    useredit->setText(QString::fromStdString(s.user));
    passwordedit->setText(passwords_[static_cast<std::size_t>(row)]);
    // 60 minutes give index 2; a value not offered leaves 0, Off.
    int index = 0;
    for (int i = 0; i < 3; ++i)
        if (Intervals[i] == s.minutes)
            index = i;
    intervalbox->setCurrentIndex(index);
}

// Does not call Take itself, so text still in the fields counts only once Take has run. Emptying a
// list's address takes the list out of the result, and so out of the file Keep writes.
std::vector<listsync::ListSyncSettings> SyncSettingsDialog::Settings() const {
    std::vector<listsync::ListSyncSettings> out;
    for (const auto& s : settings_)
        if (!s.url.empty())
            out.push_back(s);
    return out;
}

bool SyncSettingsDialog::Keep(const std::string& settingsPath) {
    Take();
    try {
        // Passwords go first: when one cannot be kept, the exception skips the write below and the
        // settings file stays as it was. Those kept before it stay kept.
        for (std::size_t i = 0; i < settings_.size(); ++i) {
            const listsync::ListSyncSettings& s = settings_[i];
            if (s.url.empty() || passwords_[i].isEmpty())
                continue;
            qln::KeepPassword(QString::fromStdString(s.user), QUrl(QString::fromStdString(s.url)),
                              passwords_[i]);
            passwords_[i].clear();
        }
        listsync::WriteSyncSettings(settingsPath, Settings());
    } catch (const std::exception& e) {
        QMessageBox::warning(this, QString::fromUtf8(shared::ApplicationTitle),
                             QString::fromStdString(shared::CodePageToUtf8(e.what())));
        return false;
    }
    return true;
}

void SyncSettingsDialog::okbtnClick() {
    Take();
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        const QString url = QString::fromStdString(settings_[i].url);
        const QUrl parsed(url);
        // An empty address passes, as it means no sync. "contacts.example.com" is refused, since
        // QUrl finds neither scheme nor host in it.
        if (!url.isEmpty() && (!parsed.isValid() || parsed.host().isEmpty() ||
                               (parsed.scheme() != "https" && parsed.scheme() != "http"))) {
            // The wrong address may belong to a row not on show; selecting it loads its fields
            // before the message appears. The dialog stays open, and the next OK checks all rows
            // again.
            listlist->setCurrentRow(static_cast<int>(i));
            QMessageBox::warning(this, QString::fromUtf8(shared::ApplicationTitle),
                                 "The address book's address must begin with https:// (or "
                                 "http:// on this machine).");
            urledit->setFocus();
            return;
        }
    }
    accept();
}
