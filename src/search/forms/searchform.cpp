/*
 * Holds what the search dialogs share: the modal call, the result list, the hidden cancel button
 * and the running of a search. Ask stores the list to search and blocks until the dialog closes; a
 * derived form's search handler then calls RunSearch, which gathers matches and shows them in
 * batches at progress steps. Those steps also run pending messages, which is how Escape can set
 * CancelFlag in the middle of a search. The visible rows, indexlist and foundRecords_ run in
 * parallel: one row number must mean the same listing in all three.
 */
#include "search/forms/searchform.h"

#include "platform/desktop.h"
#include "store/listformat.h"
#include "ui/busyscope.h"
#include "ui/formparts.h"
#include "ui/toolkit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QStyledItemDelegate>

namespace {

// Serves both as the row height and as the unit the list's height is cut to; the two must agree
// for whole rows to show.
constexpr int ResultItemHeight = 13;

// Every row of the result list is one item height high.
class ResultRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), ResultItemHeight);
    }
};

// Gives the dialog its caption back when the search ends, on every path.
class CaptionKeeper {
public:
    explicit CaptionKeeper(QWidget* w) : w_(w), caption_(w->windowTitle()) {}
    ~CaptionKeeper() { w_->setWindowTitle(caption_); }
    CaptionKeeper(const CaptionKeeper&) = delete;
    CaptionKeeper& operator=(const CaptionKeeper&) = delete;

private:
    QWidget* w_;
    QString caption_;
};

} // namespace

// The window hints give a title bar without a close button, so the user leaves through the form's
// own Close button or by choosing a result.
SearchForm::SearchForm(platform::Desktop& desktop, QWidget* parent, const QString& caption,
                       int clientWidth, int clientHeight)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      desktop_(desktop) {
    setWindowTitle(caption);
    setFixedSize(clientWidth, clientHeight);
    setFont(ui::PixelFont(QStringLiteral("MS Sans Serif"), 11));

    // Outside the client area: never seen, never a tab stop; Escape presses
    // it wherever the focus is.
    cancelsearchbtn = ui::Named(new QPushButton(this), "cancelsearchbtn");
    cancelsearchbtn->setGeometry(clientWidth + 10, clientHeight + 10, 75, 25);
    cancelsearchbtn->setFocusPolicy(Qt::NoFocus);
    // A screen reader names it by what it does.
    cancelsearchbtn->setAccessibleName(QStringLiteral("Cancel search"));
    cancelsearchbtn->setAutoDefault(false);
    connect(cancelsearchbtn, &QPushButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { cancelsearchbtnClick(); }); });
}

QPushButton* SearchForm::Button(QWidget* parent, const char* name, const QString& caption, int left,
                                int top, int width, int height, std::function<void()> handler) {
    auto* b = ui::Named(new QPushButton(caption, parent), name);
    b->setGeometry(left, top, width, height);
    // Push buttons in a QDialog are auto-default, and Enter in a field would press one; switched
    // off, Enter is left to the fields.
    b->setAutoDefault(false);
    b->setDefault(false);
    connect(b, &QPushButton::clicked, this,
            [this, handler = std::move(handler)] { ui::Guarded(desktop_, handler); });
    return b;
}

void SearchForm::BuildResults(QWidget* panel, int left, int top, int width, int height) {
    resultlist = ui::Named(new QListWidget(panel), "resultlist");
    resultlist->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view does not own its delegate; the list as parent is what deletes it.
    resultlist->setItemDelegate(new ResultRowDelegate(resultlist));
    resultlist->setUniformItemSizes(true);
    resultlist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultlist->setTextElideMode(Qt::ElideNone);
    resultlist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A whole number of rows: the height inside the frame is cut to them.
    const int frame = 2 * resultlist->frameWidth();
    // With a frame 1 pixel wide, a height of 121 leaves 119 inside, which holds 9 rows of 13, so
    // the list becomes 117 + 2 = 119 high.
    resultlist->setGeometry(left, top, width,
                            (height - frame) / ResultItemHeight * ResultItemHeight + frame);
    // Mouse events of an item view arrive at its viewport, not at the list itself.
    resultlist->viewport()->installEventFilter(this);
}

std::optional<int32_t> SearchForm::Ask(const std::string& listFile, int32_t listingCount) {
    listFile_ = listFile;
    listingCount_ = listingCount;
    // An earlier choice must not survive into this call: closing without a choice has to return
    // nothing.
    chosen_.reset();
    chosenRecord_.clear();
    ui::CentreOver(this, parentWidget());
    exec();
    // The dialog's result code is not used; the forms close with mrCancel even after a choice, and
    // chosen_ alone tells.
    return chosen_;
}

// The caption is the state: RunSearch shows the progress text there, which has to begin with S. A
// form's own caption must not, or its search and close handlers would return at once.
bool SearchForm::Searching() const {
    return windowTitle().startsWith(QLatin1Char('S'));
}

void SearchForm::EmptyResults() {
    indexlist.clear();
    foundRecords_.clear();
    resultlist->clear();
}

bool SearchForm::IsCancelKey(const QEvent* event) {
    // Qt offers a key as ShortcutOverride before the key press itself, so both must pass for
    // Escape to work. The three types are all QKeyEvent, which the cast below relies on.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
        event->type() != QEvent::ShortcutOverride)
        return false;
    return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

// The widget itself counts as inside; a null target does not.
bool SearchForm::Inside(const QObject* target, const QWidget* widget) {
    for (const QObject* o = target; o; o = o->parent())
        if (o == widget)
            return true;
    return false;
}

void SearchForm::RunSearch(const search::SearchQuery& query, int64_t step,
                           const std::function<search::CriterionTexts()>& reread,
                           const std::function<bool(QObject*, QEvent*)>& lets) {
    // Declared first and so destroyed last: the input guard is gone before the old caption returns
    // and Searching turns false.
    CaptionKeeper caption(this);
    ui::HourglassGuard hourglass;
    // Nothing but the cancel key and what lets names reaches the dialog
    // while pending messages run; the windows behind it stay as they are.
    ui::InputGuard guard(this, [lets](QObject* target, QEvent* event) {
        return IsCancelKey(event) || lets(target, event);
    });

    // The matches since the last update, put into both lists together.
    QStringList names;
    std::vector<int32_t> records;
    std::vector<std::string> stored;
    // Moves the batch into the rows and their two parallel lists, then empties it so that the next
    // call adds no match twice. No messages run in between, so a double click cannot meet lists of
    // different lengths.
    auto flush = [&] {
        if (records.empty())
            return;
        // A row shows as much of the name as the list is wide; its hint
        // shows it whole.
        for (const QString& name : names) {
            auto* row = new QListWidgetItem(name);
            row->setToolTip(name);
            resultlist->addItem(row);
        }
        indexlist.insert(indexlist.end(), records.begin(), records.end());
        for (std::string& r : stored)
            foundRecords_.push_back(std::move(r));
        names.clear();
        records.clear();
        stored.clear();
    };
    search::SearchOptions options;
    options.step = step;
    options.limit = search::MatchLimit;
    options.keepRecords = true;
    search::SearchHooks hooks;
    hooks.found = [&](const search::Match& m) {
        names.push_back(ui::FromBytes(std::string(m.name)));
        records.push_back(static_cast<int32_t>(m.record));
        // The record is copied by its fixed length and kept as bytes, so a chosen row can hand it
        // on later without reading the list again.
        stored.emplace_back(m.stored, static_cast<std::size_t>(store::RecordSize));
    };
    // The order matters: the matches are shown first, the caption is set before messages run so
    // that handlers see a search in progress, and the flag is read last so that an Escape among
    // those messages counts at this very step.
    hooks.progress = [&](int64_t k) {
        flush();
        setWindowTitle(QString::fromLatin1(search::ProgressText(k).c_str()));
        ui::RunPendingMessages();
        return !CancelFlag;
    };
    hooks.reread = reread;
    search::SearchOutcome outcome;
    try {
        outcome = search::SearchList(listFile_, listingCount_, query, options, hooks);
    } catch (...) {
        // The matches before the failure stay listed.
        flush();
        throw;
    }
    // Matches found after the last progress step are still waiting in the batch; they are listed
    // before the limit message appears.
    flush();
    if (outcome.end == search::SearchEnd::LimitReached)
        desktop_.ShowMessage(search::TooManyMatches);
}

void SearchForm::resultlistDblClick() {
    const int i = resultlist->currentRow();
    // The current row may be missing (-1) or no longer selected; the last test keeps the index
    // within the parallel lists.
    if (i < 0 || !resultlist->item(i)->isSelected() || i >= static_cast<int>(indexlist.size()))
        return;
    // Copied before closebtnClick, which empties both lists when it closes the dialog.
    chosen_ = indexlist[static_cast<std::size_t>(i)];
    chosenRecord_ = foundRecords_[static_cast<std::size_t>(i)];
    // While a search runs the choice is only recorded.
    closebtnClick();
}

void SearchForm::cancelsearchbtnClick() {
    // Nothing stops here; the running search reads the flag at its next progress step.
    CancelFlag = true;
}

// QDialog calls this for Escape and would close. Here it only presses the cancel button, so Escape
// leaves the dialog open whether or not a search runs.
void SearchForm::reject() {
    cancelsearchbtn->click();
}

bool SearchForm::eventFilter(QObject* watched, QEvent* event) {
    // The list does not exist until BuildResults has run, hence the null test.
    if (resultlist && watched == resultlist->viewport() &&
        event->type() == QEvent::MouseButtonDblClick)
        ui::Guarded(desktop_, [this] { resultlistDblClick(); });
    return QDialog::eventFilter(watched, event);
}
