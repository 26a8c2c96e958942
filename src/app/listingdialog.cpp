/*
 * Shows a listing's eight fields for adding or editing and returns them as record texts in the
 * code page. Ask fills the controls, runs the dialog modally and reads them back when Save has
 * accepted them. FieldControl is the one mapping from a store field to its control, and the loops
 * that load, read and check the fields go through it. An event filter on the single-line fields
 * moves the focus on Enter and formats phone and fax when they are left. The object can be asked
 * again, so its texts and starting control are set, not assumed.
 */
#include "app/listingdialog.h"

#include "platform/desktop.h"
#include "shared/codepage.h"
#include "shared/constants.h"
#include "shared/strings.h"
#include "ui/formparts.h"
#include "ui/numberfield.h"
#include "ui/toolkit.h"

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>

namespace {

bool IsEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Records separate lines with CR LF, the memos with LF alone. ToRecordText is the reverse, so an
// unedited memo text with CR LF breaks comes back the same.
QString FromRecordText(const std::string& bytes) {
    QString text = ui::FromBytes(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Each line break grows by one byte: "A", break, "B" is three characters in the memo and four
// bytes in the record.
std::string ToRecordText(QString text) {
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ui::ToBytes(text);
}

} // namespace

ListingDialog::ListingDialog(platform::Desktop& desktop, QWidget* parent, const QString& caption,
                             int clientWidth)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      desktop_(desktop) {
    setWindowTitle(caption);
    // The height holds the panel, which ends at 263, and the row of buttons from 265 to 284. The
    // width comes from the derived dialog.
    setFixedSize(clientWidth, 286);
    setFont(ui::PixelFont(QStringLiteral("MS Sans Serif"), 11));

    Panel1 = ui::Named(new QFrame(this), "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(1, 1, 263, 262);

    // Each caption is as wide as its text and ends just before its field.
    auto caption_ = [this](const char* text, int top) {
        auto* l = new QLabel(QString::fromLatin1(text), Panel1);
        l->adjustSize();
        // Right-aligns the caption to x = 48, two pixels short of the field at 50: a caption 30
        // wide starts at 18. One wider than 46 is held at x = 2. The 4 added to the top lowers the
        // caption towards the field's text.
        l->move(std::max(2, 48 - l->width()), top + 4);
        return l;
    };
    auto place = [](QWidget* w, int top, int height) { w->setGeometry(50, top, 207, height); };

    caption_("Name:", 8);
    rname = new ui::UpperCaseEdit(Panel1, 40);
    place(rname, 8, 21);
    caption_("Type:", 31);
    rtype = new ui::UpperCaseEdit(Panel1, 40);
    place(rtype, 31, 21);
    caption_("Phone:", 54);
    rphone = new QLineEdit(Panel1);
    rphone->setMaxLength(20);
    place(rphone, 54, 21);
    caption_("Fax:", 78);
    rfax = new QLineEdit(Panel1);
    rfax->setMaxLength(20);
    place(rfax, 78, 21);
    caption_("Address:", 102);
    raddress = new LimitedMemo(desktop_, Panel1, 70);
    place(raddress, 102, 45);
    caption_("Website:", 150);
    rsite = new QLineEdit(Panel1);
    rsite->setMaxLength(40);
    place(rsite, 150, 21);
    caption_("E-Mail:", 174);
    remail = new QLineEdit(Panel1);
    remail->setMaxLength(40);
    place(remail, 174, 21);
    caption_("Notes:", 197);
    rnotes = new LimitedMemo(desktop_, Panel1, 100);
    place(rnotes, 197, 59);

    rname->setObjectName(QStringLiteral("rname"));
    rtype->setObjectName(QStringLiteral("rtype"));
    rphone->setObjectName(QStringLiteral("rphone"));
    rfax->setObjectName(QStringLiteral("rfax"));
    raddress->setObjectName(QStringLiteral("raddress"));
    rsite->setObjectName(QStringLiteral("rsite"));
    remail->setObjectName(QStringLiteral("remail"));
    rnotes->setObjectName(QStringLiteral("rnotes"));

    savebtn = ui::Named(new QPushButton(QStringLiteral("&Save"), this), "savebtn");
    savebtn->setGeometry(51, 265, 75, 19);
    cancelbtn = ui::Named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelbtn");
    cancelbtn->setGeometry(139, 265, 75, 19);
    for (QPushButton* b : {savebtn, cancelbtn}) {
        // QDialog would otherwise let Enter in a field press one of these buttons, while here
        // Enter in most single-line fields steps to the next one.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(savebtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { savebtnClick(); }); });
    connect(cancelbtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { cancelbtnClick(); }); });

    QWidget* order[] = {rname, rtype,  rphone, rfax,    raddress,
                        rsite, remail, rnotes, savebtn, cancelbtn};
    // Tab order is set by pairs, ten controls making nine pairs. The i + 1 in the condition keeps
    // the last pair inside the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    // The two memos are left out on purpose of the filter: Enter there is not a step to the next
    // field.
    for (QLineEdit* w : {rname, rtype, rphone, rfax, rsite, remail}) {
        ui::TakeNoLineBreaks(w);
        ui::TakeOnlyCodePage(w, desktop_);
        w->installEventFilter(this);
    }

    // The starting field until SetActiveControl names another. It is a pointer to a control of
    // this dialog, not a copy of a field number.
    ActiveControl = rname;
}

// Returns the edited fields, or nothing when the dialog ends in any way but Save; the caller's
// fields are not changed in either case.
std::optional<store::ListingFields> ListingDialog::Ask(const store::ListingFields& fields,
                                                       bool selectName) {
    // The texts go in before the selection, because setting a line edit's text drops its
    // selection.
    SetTexts(fields);
    if (selectName)
        rname->selectAll();
    ui::CentreOver(this, parentWidget());
    if (exec() != ui::mrOk)
        return std::nullopt;
    // The controls outlive exec, so they can still be read after the dialog has closed.
    return Texts();
}

// Stays in force for later openings too, as showing the dialog does not reset it. An opener that
// wants another field must set it again. FieldCount gives null, which leaves the focus alone.
void ListingDialog::SetActiveControl(store::Field f) {
    ActiveControl = FieldControl(f);
}

QWidget* ListingDialog::FieldControl(store::Field f) const {
    switch (f) {
    case store::Name:
        return rname;
    case store::Type:
        return rtype;
    case store::Phone:
        return rphone;
    case store::Fax:
        return rfax;
    case store::Address:
        return raddress;
    case store::Website:
        return rsite;
    case store::Email:
        return remail;
    case store::Notes:
        return rnotes;
    // Listed without a default so that a compiler can warn when a new field has no control here.
    // It yields null, as does a value outside the enumeration.
    case store::FieldCount:
        break;
    }
    return nullptr;
}

// The control's class decides the conversion: memos need their line breaks turned into CR LF, line
// edits have none. A null control fails both casts and gives an empty string.
std::string ListingDialog::Text(store::Field f) const {
    QWidget* w = FieldControl(f);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return ToRecordText(memo->toPlainText());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return ui::ToBytes(edit->text());
    return std::string();
}

// Mirrors Text. A line edit with a maximum length cuts what it is given, so a phone of 25
// characters shows its first 20.
void ListingDialog::SetText(store::Field f, const std::string& bytes) {
    QWidget* w = FieldControl(f);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        memo->setPlainText(FromRecordText(bytes));
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(ui::FromBytes(bytes));
}

// The field number is also the index in values, so the enumeration must run from 0 to FieldCount
// without gaps.
store::ListingFields ListingDialog::Texts() const {
    store::ListingFields texts;
    for (int f = 0; f < store::FieldCount; ++f)
        texts.values[static_cast<std::size_t>(f)] = Text(static_cast<store::Field>(f));
    return texts;
}

void ListingDialog::SetTexts(const store::ListingFields& texts) {
    for (int f = 0; f < store::FieldCount; ++f)
        SetText(static_cast<store::Field>(f), texts.values[static_cast<std::size_t>(f)]);
}

// A failed check returns without calling done, so the dialog stays open with the texts as typed
// and the focus on the field at fault.
void ListingDialog::savebtnClick() {
    // Leaving a phone or fax field formats it before the name is checked.
    rname->setFocus();
    // A text the code page cannot hold is refused, never stored altered.
    for (int f = 0; f < store::FieldCount; ++f) {
        // The static casts below rely on each field having a control that is either a plain text
        // edit or a line edit. A new kind of control needs its own branch here and in Text and
        // SetText.
        QWidget* control = FieldControl(static_cast<store::Field>(f));
        const QString text = qobject_cast<QPlainTextEdit*>(control)
                                 ? static_cast<QPlainTextEdit*>(control)->toPlainText()
                                 : static_cast<QLineEdit*>(control)->text();
        // Fields are checked in the order of their numbers and the first failure ends the check,
        // so the user sees one message at a time.
        if (!ui::ToBytesChecked(text)) {
            desktop_.ShowMessage(shared::CannotHold(store::FieldTexts[f]));
            control->setFocus();
            return;
        }
    }
    // The name can be converted without loss at this point, since the loop above has already
    // tested it.
    if (shared::IsTrimmedEmpty(ui::ToBytes(rname->text()))) {
        desktop_.ShowMessage(shared::msg::NameRequired);
        rname->setFocus();
        rname->selectAll();
        return;
    }
    // Ends exec with the one result for which Ask returns the texts.
    done(ui::mrOk);
}

// Moving the focus may still format a phone or fax field that is being left, but Ask does not read
// the texts after a cancel.
void ListingDialog::cancelbtnClick() {
    rname->setFocus();
    done(ui::mrCancel);
}

// Replaces QDialog's own handling, so Escape and a close request take the same guarded path as the
// button and end with mrCancel.
void ListingDialog::reject() {
    // Escape presses Cancel.
    cancelbtn->click();
}

// AutoConvert is handed over as a function and not as a value, so the setting in force at this
// moment decides.
void ListingDialog::rphoneExit() {
    ui::FormatNumberWhenAsked(rphone, AutoConvert);
}

void ListingDialog::rfaxExit() {
    ui::FormatNumberWhenAsked(rfax, AutoConvert);
}

// Enter steps from name through type, phone and fax to the address. True tells the event filter to
// swallow the key; any other key returns false and reaches the edit.
bool ListingDialog::rnameKeyPress(QKeyEvent* e) {
    if (!IsEnter(e))
        return false;
    rtype->setFocus();
    return true;
}

bool ListingDialog::rtypeKeyPress(QKeyEvent* e) {
    if (!IsEnter(e))
        return false;
    rphone->setFocus();
    return true;
}

bool ListingDialog::rphoneKeyPress(QKeyEvent* e) {
    if (!IsEnter(e))
        return false;
    rfax->setFocus();
    return true;
}

bool ListingDialog::rfaxKeyPress(QKeyEvent* e) {
    if (!IsEnter(e))
        return false;
    raddress->setFocus();
    return true;
}

// Takes up the steps after the address memo, which has no key handler: website, e-mail, then
// notes, where they end.
bool ListingDialog::rsiteKeyPress(QKeyEvent* e) {
    if (!IsEnter(e))
        return false;
    remail->setFocus();
    return true;
}

bool ListingDialog::remailKeyPress(QKeyEvent* e) {
    if (!IsEnter(e))
        return false;
    rnotes->setFocus();
    return true;
}

// Sees the events of the six line edits before they do, and tells them apart by comparing
// pointers.
bool ListingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        bool taken = false;
        ui::Guarded(desktop_, [&] {
            if (watched == rname)
                taken = rnameKeyPress(e);
            else if (watched == rtype)
                taken = rtypeKeyPress(e);
            else if (watched == rphone)
                taken = rphoneKeyPress(e);
            else if (watched == rfax)
                taken = rfaxKeyPress(e);
            else if (watched == rsite)
                taken = rsiteKeyPress(e);
            else if (watched == remail)
                taken = remailKeyPress(e);
        });
        // A swallowed key skips the base class too, so the field that was left never sees the
        // Enter.
        if (taken)
            return true;
    } else if (ui::LeavesTheControl(event)) {
        // The event is passed on afterwards, unlike a taken key: the edit must still handle its
        // own loss of focus.
        if (watched == rphone)
            ui::Guarded(desktop_, [this] { rphoneExit(); });
        else if (watched == rfax)
            ui::Guarded(desktop_, [this] { rfaxExit(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Sets the starting field at each opening, since the focus would otherwise stay where the last use
// left it, which is the name after a save or cancel.
void ListingDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (ActiveControl)
        ActiveControl->setFocus();
}

// One pixel wider than the edit dialog: the panel ends at 264, which leaves two pixels to its
// right here and one there.
AddListingDialog::AddListingDialog(platform::Desktop& desktop, QWidget* parent)
    : ListingDialog(desktop, parent, QStringLiteral("Add Listing"), 266) {}

EditListingDialog::EditListingDialog(platform::Desktop& desktop, QWidget* parent)
    : ListingDialog(desktop, parent, QStringLiteral("Edit Listing"), 265) {}
