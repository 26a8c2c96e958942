/*
 * Builds the dialog with one criterion control for each listing field, and turns the filled ones
 * into a single search. searchbtnClick marks the fields in use, collects their texts through
 * Criteria and passes both to RunSearch of the base form, which fills the result list and can ask
 * for the texts again while it runs. The controls are reached by store::Field through
 * CriterionControl, so the field order ties the layout table, the member pointers and the query
 * together.
 */
#include "search/forms/searchdialog.h"

#include "platform/desktop.h"
#include "shared/codepage.h"
#include "shared/error.h"
#include "ui/formparts.h"
#include "ui/limitedmemo.h"
#include "ui/numberfield.h"
#include "ui/toolkit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

SearchDialog::SearchDialog(platform::Desktop& desktop, QWidget* parent)
    : SearchForm(desktop, parent, QStringLiteral("Advanced Search"), 528, 289) {
    Panel1 = ui::Named(ui::LoweredPanel(this, 1, 1, 263, 262), "Panel1");
    Panel2 = ui::Named(ui::LoweredPanel(this, 263, 1, 263, 262), "Panel2");

    // The criteria as the layout table gives them; each caption is as wide
    // as its text and ends just before its field, which is 207 pixels wide at
    // x = 50.
    enum Kind { UpperCase, AsTyped, Memo };
    struct Criterion {
        const char* name;
        const char* caption;
        int top, height, longest;
        Kind kind;
    };
    // The rows must follow the order of store::Field, as the row number becomes the index into
    // controls, which is read back below by field.
    static const Criterion criteria[store::FieldCount] = {
        {"rname", "Name:", 8, 21, 40, UpperCase},    {"rtype", "Type:", 31, 21, 40, UpperCase},
        {"rphone", "Phone:", 54, 21, 20, AsTyped},   {"rfax", "Fax:", 78, 21, 20, AsTyped},
        {"raddress", "Address:", 102, 45, 70, Memo}, {"rsite", "Website:", 150, 21, 40, AsTyped},
        {"remail", "E-Mail:", 174, 21, 40, AsTyped}, {"rnotes", "Notes:", 197, 59, 100, Memo},
    };
    QWidget* controls[store::FieldCount];
    for (int f = 0; f < store::FieldCount; ++f) {
        const Criterion& c = criteria[f];
        QLabel* label = ui::CaptionLabel(Panel1, QString::fromLatin1(c.caption), 0, c.top + 4);
        // The caption's right edge lands at x = 48, two pixels before the field: one 30 wide
        // starts at 18. One 47 wide would start at 1 and is moved to 2 instead, to stay off the
        // panel's edge.
        label->move(std::max(2, 48 - label->width()), c.top + 4);
        QWidget* w = nullptr;
        if (c.kind == Memo) {
            w = new ui::LimitedMemo(desktop_, Panel1, c.longest);
        } else if (c.kind == UpperCase) {
            w = new ui::UpperCaseEdit(Panel1, c.longest);
        } else {
            auto* e = new QLineEdit(Panel1);
            e->setMaxLength(c.longest);
            w = e;
        }
        // This cast also matches the upper-case edits and skips the memos, which were handed the
        // desktop when they were made.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            ui::TakeOnlyCodePage(e, desktop_);
        w->setObjectName(QString::fromLatin1(c.name));
        w->setGeometry(50, c.top, 207, c.height);
        controls[f] = w;
    }
    // These casts are unchecked: a row of the table whose kind changes between memo and line edit
    // needs its member's type and cast changed with it.
    rname = static_cast<QLineEdit*>(controls[store::Name]);
    rtype = static_cast<QLineEdit*>(controls[store::Type]);
    rphone = static_cast<QLineEdit*>(controls[store::Phone]);
    rfax = static_cast<QLineEdit*>(controls[store::Fax]);
    raddress = static_cast<ui::LimitedMemo*>(controls[store::Address]);
    rsite = static_cast<QLineEdit*>(controls[store::Website]);
    remail = static_cast<QLineEdit*>(controls[store::Email]);
    rnotes = static_cast<ui::LimitedMemo*>(controls[store::Notes]);

    resultslabel = ui::CaptionLabel(Panel2, QStringLiteral("Search Results"), 0, 2);
    resultslabel->setFont(ui::PixelFont(QStringLiteral("Times New Roman"), 13));
    resultslabel->adjustSize();
    // Centring needs the final width, so the font and adjustSize come first; a label 83 wide in a
    // panel 263 wide starts at 90.
    resultslabel->move((Panel2->width() - resultslabel->width()) / 2, 2);
    BuildResults(Panel2, 5, 18, 252, 238);

    searchbtn = Button(this, "searchbtn", QStringLiteral("&Search"), 186, 266, 75, 21,
                       [this] { searchbtnClick(); });
    closebtn = Button(this, "closebtn", QStringLiteral("&Close"), 266, 266, 75, 21,
                      [this] { closebtnClick(); });

    QWidget* order[] = {rname,  rtype,  rphone,     rfax,      raddress, rsite,
                        remail, rnotes, resultlist, searchbtn, closebtn};
    // Links neighbours pairwise; the bound stops at the last pair, so eleven controls give ten
    // links.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    rphone->installEventFilter(this);
    rfax->installEventFilter(this);
}

QWidget* SearchDialog::CriterionControl(store::Field f) const {
    // The same order as store::Field again; a field out of place here would send its text to the
    // wrong criterion.
    QWidget* const controls[store::FieldCount] = {rname,    rtype, rphone, rfax,
                                                  raddress, rsite, remail, rnotes};
    return controls[f];
}

std::optional<std::string> SearchDialog::CriterionText(store::Field f) const {
    QWidget* w = CriterionControl(f);
    // The two kinds of control yield their bytes differently: a memo converts its own text, a line
    // edit's text is converted here.
    if (auto* memo = qobject_cast<ui::LimitedMemo*>(w))
        return memo->RecordText();
    return ui::ToBytesChecked(static_cast<QLineEdit*>(w)->text());
}

// Only emptiness counts, without trimming, so a criterion of nothing but spaces is in use.
bool SearchDialog::InUse(store::Field f) const {
    QWidget* w = CriterionControl(f);
    if (auto* memo = qobject_cast<ui::LimitedMemo*>(w))
        return !memo->document()->isEmpty();
    return !static_cast<QLineEdit*>(w)->text().isEmpty();
}

// The result has a place for each field; those not in use keep an empty text, so the caller needs
// the inUse bits to tell them apart. The first text that cannot be converted throws, and no
// partial result is returned.
search::CriterionTexts SearchDialog::Criteria() const {
    search::CriterionTexts texts;
    for (int f = 0; f < store::FieldCount; ++f) {
        const auto field = static_cast<store::Field>(f);
        if (!InUse(field))
            continue;
        std::optional<std::string> text = CriterionText(field);
        if (!text)
            throw shared::Error(shared::ErrorKind::InvalidInput,
                                shared::CannotHold(store::FieldTexts[f]));
        texts[static_cast<std::size_t>(f)] = std::move(*text);
    }
    return texts;
}

// Inside climbs the parents of the target, so input to an inner part of a control, such as a
// memo's viewport, counts as the control's.
bool SearchDialog::LetThrough(QObject* target, QEvent*) const {
    for (int f = 0; f < store::FieldCount; ++f)
        if (Inside(target, CriterionControl(static_cast<store::Field>(f))))
            return true;
    return Inside(target, resultlist);
}

void SearchDialog::searchbtnClick() {
    if (Searching())
        return;
    // Clears a cancel left from before, which would otherwise end this search at its first
    // progress step.
    CancelFlag = false;
    search::SearchQuery query;
    // The fields in use are fixed here for the whole search. The reread below renews the texts
    // alone, so a criterion emptied meanwhile keeps its bit and gives an empty text.
    for (int f = 0; f < store::FieldCount; ++f)
        if (InUse(static_cast<store::Field>(f)))
            query.inUse |= store::FieldBit(static_cast<store::Field>(f));
    // A criterion the code page cannot hold is refused before anything
    // changes.
    query.texts = Criteria();
    EmptyResults();
    // With no criterion filled in, Search just empties the result list.
    if (query.inUse == 0)
        return;
    const int64_t count = ListingCount();
    RunSearch(
        query, search::SearchProgressStep(count), [this] { return Criteria(); },
        [this](QObject* target, QEvent* event) { return LetThrough(target, event); });
    rname->selectAll();
    rname->setFocus();
}

void SearchDialog::closebtnClick() {
    if (Searching())
        return;
    // Choosing a row also leads here; the base form holds its own copy of the choice, so the lists
    // can be emptied.
    EmptyResults();
    rname->setFocus();
    for (QLineEdit* e : {rname, rtype, rphone, rfax})
        e->clear();
    raddress->clear();
    rnotes->clear();
    done(ui::mrCancel);
}

void SearchDialog::rphoneExit() {
    ui::FormatNumberWhenAsked(rphone, AutoConvert);
}

void SearchDialog::rfaxExit() {
    ui::FormatNumberWhenAsked(rfax, AutoConvert);
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the phone or fax field is when its number is formatted. The event is only observed
    // and still goes on to the base form, which needs it for the result list.
    if (ui::LeavesTheControl(event)) {
        if (watched == rphone)
            ui::Guarded(desktop_, [this] { rphoneExit(); });
        else if (watched == rfax)
            ui::Guarded(desktop_, [this] { rfaxExit(); });
    }
    return SearchForm::eventFilter(watched, event);
}

void SearchDialog::showEvent(QShowEvent* e) {
    SearchForm::showEvent(e);
    rname->setFocus();
}
