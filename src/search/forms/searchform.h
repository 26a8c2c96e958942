// What the Advanced Search and Reverse Look-up dialogs share: the result
// list with its record numbers beside it, the hidden button that Escape
// presses, the cancel flag, the search loop that shows its progress in the
// caption and lets pending messages run at each update, and the choice of a
// result.
#pragma once

#include "search/listsearch.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QEvent;
class QListWidget;
class QPushButton;

namespace platform {
class Desktop;
}

class SearchForm : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modally over its owner to search this list file of
    // that many listings. The record of the result chosen last, or nothing.
    std::optional<int32_t> Ask(const std::string& listFile, int32_t listingCount);
    // The stored record of the result chosen last, as the search found it,
    // so that the listing can be found again where another program's changes
    // moved it; empty when none was chosen.
    const std::string& ChosenRecord() const { return chosenRecord_; }

    // The auto-convert setting, read each time a number is formatted.
    std::function<bool()> AutoConvert = [] { return true; };

protected:
    SearchForm(platform::Desktop& desktop, QWidget* parent, const QString& caption, int clientWidth,
               int clientHeight);

    // A button at its place that is neither a default nor a cancel button
    // (Enter in a field presses nothing); its click runs the handler under
    // the general error report.
    QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, int height, std::function<void()> handler);
    // The result list at its place; its double-click chooses a result.
    void BuildResults(QWidget* panel, int left, int top, int width, int height);

    // The listings of the list the dialog searches.
    int32_t ListingCount() const { return listingCount_; }
    // A search is running: the caption shows its progress.
    bool Searching() const;
    // Empties resultlist and indexlist together.
    void EmptyResults();
    // Steps of a search from the first progress update to the end of the
    // list, the limit or a cancel: the matches appended to the results, the
    // caption and the hourglass given back on every path. Only the input
    // that lets names reaches the dialog while pending messages run.
    void RunSearch(const search::SearchQuery& query, int64_t step,
                   const std::function<search::CriterionTexts()>& reread,
                   const std::function<bool(QObject*, QEvent*)>& lets);
    // True for a key press of Escape (and its shortcut test): the cancel key.
    static bool IsCancelKey(const QEvent* event);
    // True when the event's target is the widget or lies inside it.
    static bool Inside(const QObject* target, const QWidget* widget);

    virtual void closebtnClick() = 0;
    void resultlistDblClick();
    void cancelsearchbtnClick();

    // The dialog does not close by Escape or by its frame: both raise the
    // cancel flag.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    platform::Desktop& desktop_;
    bool CancelFlag = false;
    QListWidget* resultlist = nullptr;
    // Row i holds the record number of row i of resultlist.
    std::vector<int32_t> indexlist;
    // Row i holds the stored record that the search found for row i.
    std::vector<std::string> foundRecords_;
    QPushButton* cancelsearchbtn = nullptr;

private:
    std::string listFile_;
    int32_t listingCount_ = 0;
    std::optional<int32_t> chosen_;
    std::string chosenRecord_;
};
