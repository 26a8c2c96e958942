/*
 * Builds the look-up dialog and turns its one text field into a search on the phone field. The
 * Search button and Enter both lead to searchbtnClick, which reads the text through Query, empties
 * the old results and hands over to RunSearch of the base form, which fills the list. While a
 * search runs, Searching makes the search and close handlers return at once.
 */
#include "search/forms/reverselookupdialog.h"

#include "platform/desktop.h"
#include "shared/codepage.h"
#include "shared/error.h"
#include "shared/strings.h"
#include "ui/formparts.h"
#include "ui/numberfield.h"
#include "ui/toolkit.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

ReverseLookupDialog::ReverseLookupDialog(platform::Desktop& desktop, QWidget* parent)
    : SearchForm(desktop, parent, QStringLiteral("Reverse Look-up"), 303, 213) {
    Panel1 = ui::Named(ui::LoweredPanel(this, 2, 2, 299, 37), "Panel1");
    Label1 =
        ui::Named(ui::CaptionLabel(Panel1, QStringLiteral("Phone Containing:"), 6, 10), "Label1");
    rphone = ui::Named(new QLineEdit(Panel1), "rphone");
    rphone->setGeometry(96, 8, 147, 21);
    rphone->setMaxLength(20);
    ui::TakeOnlyCodePage(rphone, desktop_);
    searchbtn = Button(Panel1, "searchbtn", QStringLiteral("&Search"), 248, 6, 47, 23,
                       [this] { searchbtnClick(); });

    Panel2 = ui::Named(ui::LoweredPanel(this, 2, 37, 299, 150), "Panel2");
    Label2 = ui::Named(ui::CaptionLabel(Panel2, QStringLiteral("Results"), 125, 4), "Label2");
    Label2->setFont(ui::PixelFont(QStringLiteral("Times New Roman"), 13));
    Label2->adjustSize();
    BuildResults(Panel2, 4, 22, 289, 121);

    closebtn = Button(this, "closebtn", QStringLiteral("&Close"), 114, 189, 75, 22,
                      [this] { closebtnClick(); });

    setTabOrder(rphone, searchbtn);
    setTabOrder(searchbtn, resultlist);
    setTabOrder(resultlist, closebtn);
    rphone->installEventFilter(this);
}

std::string ReverseLookupDialog::Query() const {
    std::optional<std::string> q = ui::ToBytesChecked(rphone->text());
    if (!q)
        throw shared::Error(shared::ErrorKind::InvalidInput,
                            shared::CannotHold(store::FieldTexts[store::Phone]));
    return *q;
}

void ReverseLookupDialog::searchbtnClick() {
    if (Searching())
        return;
    // Escape outside a search also sets this flag; left set, it would stop the new search at its
    // first progress step.
    CancelFlag = false;
    search::SearchQuery query;
    query.inUse = store::FieldBit(store::Phone);
    query.letters = search::LetterCase::Kept;
    query.texts[store::Phone] = Query();
    // A text of only spaces starts nothing; the results stay.
    if (shared::IsTrimmedEmpty(query.texts[store::Phone]))
        return;
    // The old results go after the text has been read, so a text that Query refuses leaves them
    // listed.
    EmptyResults();
    RunSearch(
        query, search::ReverseProgressStep(ListingCount()),
        [this] {
            // The field stays open to typing during the search, so this gives the text as it
            // stands at the moment of the call.
            search::CriterionTexts texts;
            texts[store::Phone] = Query();
            return texts;
        },
        [this](QObject* target, QEvent*) {
            // The two buttons are left out; a double click in the list gets through, so a row can
            // be chosen during the search.
            return Inside(target, rphone) || Inside(target, resultlist);
        });
    rphone->selectAll();
    rphone->setFocus();
}

void ReverseLookupDialog::closebtnClick() {
    if (Searching())
        return;
    // A double click on a result ends here too; the base form has copied the choice by then, so
    // emptying the lists does not lose it.
    EmptyResults();
    rphone->setFocus();
    rphone->clear();
    done(ui::mrCancel);
}

bool ReverseLookupDialog::rphoneKeyPress(QKeyEvent* e) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // Enter leaves the focus in the field, so rphoneExit does not run; the number is formatted
    // here, before the search reads it.
    ui::FormatNumberWhenAsked(rphone, AutoConvert);
    searchbtnClick();
    return true;
}

void ReverseLookupDialog::rphoneExit() {
    ui::FormatNumber(rphone);
}

bool ReverseLookupDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rphone && event->type() == QEvent::KeyPress) {
        bool taken = false;
        ui::Guarded(desktop_, [&] { taken = rphoneKeyPress(static_cast<QKeyEvent*>(event)); });
        // A taken Enter stops here and does not reach the field or the dialog's own key handling.
        if (taken)
            return true;
    } else if (watched == rphone && ui::LeavesTheControl(event)) {
        ui::Guarded(desktop_, [this] { rphoneExit(); });
    }
    // The base form's filter handles double clicks on the results, so other events must go on to
    // it.
    return SearchForm::eventFilter(watched, event);
}

void ReverseLookupDialog::showEvent(QShowEvent* e) {
    SearchForm::showEvent(e);
    rphone->setFocus();
}
