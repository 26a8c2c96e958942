// The main window's controls, their places and looks, and the wiring of
// their events to the handlers.
#include "app/phonebookwindow.h"

#include "app/listdrop.h"
#include "ui/classicpalette.h"

#include "app/clicklabel.h"
#include "app/listingdialog.h"
#include "app/mainwindowmessages.h"
#include "app/makerinfo.h"
#include "platform/desktop.h"
#include "prefs/forms/preferencesdialog.h"
#include "search/forms/reverselookupdialog.h"
#include "search/forms/searchdialog.h"
#include "shared/constants.h"
#include "ui/busyanimation.h"
#include "ui/busyscope.h"
#include "ui/formparts.h"
#include "ui/pictures.h"
#include "ui/toolbarbutton.h"
#include "ui/toolkit.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

using ui::PixelFont;

// Works on a copy of the widget's palette and hands it back, so a second call for another role
// keeps what the first one set. setColor without a colour group changes the active, inactive and
// disabled colours alike, so the colour stays the same when the window loses the focus.
void SetColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(role, colour);
    w->setPalette(pal);
}

// The place is in the parent's coordinates, and the one-pixel frame is drawn inside the given
// size. The parent owns the panel and deletes it.
QFrame* Panel(QWidget* parent, int x, int y, int w, int h, QFrame::Shadow shadow) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | shadow);
    panel->setLineWidth(1);
    panel->setGeometry(x, y, w, h);
    return panel;
}

// A label of fixed size that shows its text as it is (an ampersand stays).
template <class Label = QLabel>
Label* FixedLabel(QWidget* parent, int x, int y, int w, int h, const QFont& font,
                  const QColor& colour, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop,
                  bool wrap = false) {
    auto* label = new Label(parent);
    // Listing texts are the user's own: under QLabel's default format, one that looks like HTML
    // would be shown as markup instead of as typed.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(x, y, w, h);
    label->setFont(font);
    label->setAlignment(align);
    label->setWordWrap(wrap);
    // QLabel draws its text in the WindowText role. The background is left unfilled, so the panel
    // or picture beneath shows through.
    SetColour(label, QPalette::WindowText, colour);
    return label;
}

// Every row of the name list is one item height high.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the width the text needs and replaces only the height, whatever the font or style
    // would ask for. ListVisibleRows divides by the same constant, so the rows drawn and the rows
    // counted agree: a list 256 pixels high holds 18 rows of 14, which take 252.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
                     PhoneBookWindow::ResidentListItemHeight);
    }
};

// The name list marks only what a press puts under the mouse: a press below
// the rows, a Ctrl press on the marked row and a drag leave the mark as it is.
class NameList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Qt asks here what a mouse or key event, or a change of the current item through the view,
    // does to the selection. Replacing the stock answer takes away the toggling that Ctrl brings
    // and the selecting that a drag brings.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        // A null event means the change comes from code and not from the mouse, so it has to count
        // as a press or setting the current item through the view would mark nothing. The second
        // press of a double click arrives as an event type of its own. Moves and releases fall
        // through to NoUpdate.
        const bool pressed = !event || event->type() == QEvent::MouseButtonPress ||
                             event->type() == QEvent::MouseButtonDblClick;
        if (!index.isValid() || !pressed)
            return QItemSelectionModel::NoUpdate;
        // Clearing first keeps at most one row marked, and a press on the row already marked
        // leaves it marked.
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
};

} // namespace

// Builds the whole window but opens no list and shows nothing; StartUp does that once SetDialogs
// has been called. CustomizeWindowHint drops the default title bar buttons, so only those named
// here appear. There is no maximise button, which fits the fixed size.
PhoneBookWindow::PhoneBookWindow(platform::Desktop& desktop, std::string appDir)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      ProgramDir(std::move(appDir)), desktop_(desktop), session_(*this) {
    // StoreMessages and PendingMessages are private bases, so only code inside this class can pass
    // the window on in those roles.
    session_.Store.SetPendingMessages(this);
    // The title has to be set before MainWindowMessages is made: its endpoint is registered at
    // once and gives the window's title to whoever looks for it.
    setWindowTitle(QString::fromUtf8(shared::MainWindowTitle));
    // Other programs find the window by its title and send it their messages.
    messages_ = new MainWindowMessages(this);
    // The deferring call is used, not OpenListFile, because this runs inside the message handler
    // and the sender gets its answer only after it returns.
    messages_->OnListFile([this](const std::string& path) { OpenListFileWhenFree(path); });
    setWindowIcon(pictures::ApplicationIcon());
    // The panels tile this size exactly: 51 for the toolbar, 242 for the names and 249 for the
    // card make 542 across, and the strip's 28 plus the name panel's 295 make 323 down. A change
    // to one panel has to be made up in its neighbours.
    setFixedSize(542, 323);
    setAutoFillBackground(true);
    // The window's own colours (its grey, the white name list, the card's
    // inks) go with the classic scheme whole, not with the desktop's theme.
    setPalette(ui::ClassicPalette());

    // The builders and the timer come before ConnectHandlers, which uses the control pointers
    // without checking them for null.
    BuildToolbar();
    BuildListStrip();
    BuildNamePanel();
    BuildCard();
    BuildBusyPanel();
    BuildPopups();

    // A single shot of 10 milliseconds, only prepared here: nothing in the constructor starts it.
    Timer1 = ui::Named(new QTimer(this), "Timer1");
    Timer1->setInterval(10);
    Timer1->setSingleShot(true);

    ConnectHandlers();
    new ListDrop(*this);
}

// The members, session_ among them, are destroyed first. The child controls, the timer and
// MainWindowMessages go later, in the QWidget base destructor, so nothing they do while being
// deleted may touch this class's members.
PhoneBookWindow::~PhoneBookWindow() = default;

// The add, edit, search and reverse dialogs must not be null, since they are used at once; the
// others are only stored here.
void PhoneBookWindow::SetDialogs(const Dialogs& dialogs) {
    dialogs_ = dialogs;
    // The listing dialogs format phone and fax by the setting of the moment.
    auto autoConvert = [this] { return Preferences.AutoConvert; };
    // Each dialog gets a copy of the function but reads this window's Preferences at every call,
    // so a changed setting takes effect without another SetDialogs. The dialogs may call it only
    // while the window exists.
    dialogs_.add->AutoConvert = autoConvert;
    dialogs_.edit->AutoConvert = autoConvert;
    dialogs_.search->AutoConvert = autoConvert;
    dialogs_.reverse->AutoConvert = autoConvert;
}

bool PhoneBookWindow::TerminationRequested() const {
    return messages_->TerminationRequested();
}

void PhoneBookWindow::BuildToolbar() {
    Panel3 = ui::Named(Panel(this, 0, 0, 51, 323, QFrame::Raised), "Panel3");
    // One table row for each button. The target is the address of the member pointer, through
    // which the loop stores the button it makes.
    struct Button {
        QToolButton** target;
        const char* caption;
        const char* hint;
        QPixmap (*picture)();
        bool enabled;
    };
    // The four buttons marked false start disabled, as no list is open yet; Options and Support
    // work without one. The letter after the ampersand is the button's key and has to be unique in
    // the window: Support takes U because Search has S, and L belongs to Change List.
    const Button buttons[] = {
        {&addbtn, "&Add", "Add a New Listing", pictures::AddPicture, false},
        {&editbtn, "&Edit", "Edit Selected Listing", pictures::EditPicture, false},
        {&deletebtn, "&Delete", "Delete Selected Listing", pictures::DeletePicture, false},
        {&filebtn, "&Options", "Manage, Preferences, Dialer", pictures::OptionsPicture, true},
        {&searchbtn, "&Search", "Search List", pictures::SearchPicture, false},
        {&helpbtn, "S&upport", "Help, Web Site, E-Mail", pictures::SupportPicture, true},
    };
    // Walked in step with the table, so it needs one entry for each button. A step of 47 leaves
    // one pixel between buttons 46 high; the jump from 98 to 166 leaves 22 and splits the column
    // into two groups of three.
    const int tops[] = {4, 51, 98, 166, 213, 260};
    int i = 0;
    for (const Button& b : buttons) {
        auto* button = new ui::ToolbarButton(Panel3);
        button->setGeometry(3, tops[i++], 45, 46);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(QIcon(b.picture()));
        button->setIconSize(QSize(32, 28));
        button->setText(QString::fromUtf8(b.caption));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setFont(PixelFont("MS Sans Serif", 11));
        // A click on the toolbar leaves the focus in the name edit, so the user can go on typing.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        button->setEnabled(b.enabled);
        *b.target = button;
    }
    addbtn->setObjectName("addbtn");
    editbtn->setObjectName("editbtn");
    deletebtn->setObjectName("deletebtn");
    filebtn->setObjectName("filebtn");
    searchbtn->setObjectName("searchbtn");
    helpbtn->setObjectName("helpbtn");
}

void PhoneBookWindow::BuildListStrip() {
    Panel5 = ui::Named(Panel(this, 51, 0, 242, 28, QFrame::Raised), "Panel5");
    // The width and height given here last only until adjustSize below; the position stays.
    listlabel = FixedLabel(Panel5, 6, 4, 29, 19, PixelFont("Times New Roman", 16, false, true),
                           QColor(0, 0, 255));
    listlabel->setText(QStringLiteral("List:"));
    listlabel->adjustSize(); // a caption is as wide as its text

    currentlist = new QLabel(Panel5);
    currentlist->setObjectName("currentlist");
    currentlist->setTextFormat(Qt::PlainText);
    currentlist->setGeometry(39, 6, 127, 17);
    currentlist->setFrameStyle(QFrame::Box | QFrame::Plain);
    currentlist->setLineWidth(1);
    currentlist->setAlignment(Qt::AlignCenter);
    currentlist->setFont(PixelFont("Times New Roman", 11));
    // A label does not paint its own background unless told to, so without this the white set
    // below would not show and the panel's grey would.
    currentlist->setAutoFillBackground(true);
    SetColour(currentlist, QPalette::Window, Qt::white);
    SetColour(currentlist, QPalette::WindowText, Qt::black);

    citylistbtn = new QToolButton(Panel5);
    citylistbtn->setObjectName("citylistbtn");
    citylistbtn->setGeometry(170, 4, 68, 20);
    citylistbtn->setText(QStringLiteral("Change &List"));
    citylistbtn->setFont(PixelFont("Times New Roman", 11));
    citylistbtn->setFocusPolicy(Qt::NoFocus);

    // Made empty here so that ConnectHandlers can attach to its closing; the lists are put in
    // later, by BuildCityPopup.
    CityPopup = new QMenu(this);
    CityPopup->setObjectName("CityPopup");
}

void PhoneBookWindow::BuildNamePanel() {
    Panel1 = ui::Named(Panel(this, 51, 28, 242, 295, QFrame::Raised), "Panel1");
    ResidentName = new ui::UpperCaseEdit(Panel1, 40);
    ResidentName->setObjectName("ResidentName");
    ResidentName->setGeometry(4, 5, 234, 21);
    ui::TakeNoLineBreaks(ResidentName);
    ui::TakeOnlyCodePage(ResidentName, desktop_);
    // The selection stays visible while another window has the focus.
    QPalette namePalette = ResidentName->palette();
    // Qt draws the selection from the Inactive group when the window is not the active one. The
    // Active pair is copied over it in the local palette, which has no effect until setPalette.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        namePalette.setColor(QPalette::Inactive, role, namePalette.color(QPalette::Active, role));
    ResidentName->setPalette(namePalette);

    ResidentList = new NameList(Panel1);
    ResidentList->setObjectName("ResidentList");
    ResidentList->setGeometry(4, 30, 234, 256);
    ResidentList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keys stay with the name edit even after a click on a row; its event filter sees them there.
    ResidentList->setFocusPolicy(Qt::NoFocus);
    ResidentList->setFont(PixelFont("Times New Roman", 11));
    // A view does not take ownership of its delegate, so the list is also made its parent and
    // deletes it.
    ResidentList->setItemDelegate(new FixedRowDelegate(ResidentList));
    // Lets the view measure one row and take it for all, which holds only because the delegate
    // gives every row the same height.
    ResidentList->setUniformItemSizes(true);
    // A bar along the bottom would cover rows that ListVisibleRows counts as visible.
    ResidentList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ResidentList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ResidentList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResidentList->setTextElideMode(Qt::ElideNone);
    SetColour(ResidentList, QPalette::Base, Qt::white);
}

void PhoneBookWindow::BuildCard() {
    Panel2 = ui::Named(Panel(this, 293, 0, 249, 323, QFrame::Raised), "Panel2");
    // Sibling widgets stack in the order they are made. The picture fills the whole card, so it
    // has to come first or it would hide the labels.
    cardimage = new QLabel(Panel2);
    cardimage->setGeometry(0, 0, 249, 323);
    cardimage->setPixmap(pictures::CardPicture(249, 323));
    bannerimage = new QLabel(Panel2);
    bannerimage->setGeometry(5, 4, 239, 35);
    bannerimage->setPixmap(pictures::BannerPicture(239, 35));
    phoneimage = new QLabel(Panel2);
    phoneimage->setGeometry(7, 97, 40, 27);
    phoneimage->setPixmap(pictures::TelephonePicture());

    const QColor purple(64, 0, 128);
    const QFont captionFont = PixelFont("Arial", 11, true);
    struct Caption {
        const char* text;
        int top;
    };
    // The captions never change, so no member keeps them; Panel2 owns them. They end at 58, just
    // short of the values at 60, and each top lies one to three pixels below that of its value
    // label, so a row is moved by changing both. The phone number has a picture instead of a
    // caption.
    for (const Caption& c :
         {Caption{"Fax:", 128}, Caption{"Address:", 148}, Caption{"Website:", 196},
          Caption{"E-Mail:", 218}, Caption{"Notes:", 240}}) {
        QLabel* label = FixedLabel(Panel2, 6, c.top, 52, 14, captionFont, purple);
        label->setText(QString::fromUtf8(c.text));
    }

    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    detailsrname = FixedLabel(Panel2, 7, 42, 237, 33, PixelFont("Arial", 13, true), Qt::red,
                              centred | Qt::AlignVCenter, true);
    detailsrtype =
        FixedLabel(Panel2, 3, 77, 243, 13, PixelFont("Small Fonts", 9), QColor(128, 0, 0), centred);
    // ClickLabel in place of the plain QLabel gives the label the clicked signal that
    // ConnectHandlers needs. Phone, website, e-mail and notes are made this way.
    detailsrphone = FixedLabel<ClickLabel>(Panel2, 51, 97, 193, 27, PixelFont("Arial", 21, true),
                                           QColor(0, 0, 160), topLeft | Qt::AlignVCenter);
    detailsrfax = FixedLabel(Panel2, 60, 125, 185, 20, PixelFont("Arial", 13, true), Qt::black);
    detailsraddress = FixedLabel(Panel2, 60, 147, 185, 44, PixelFont("Arial", 11, true), Qt::black,
                                 topLeft, true);
    detailsrsite = FixedLabel<ClickLabel>(Panel2, 60, 194, 185, 20,
                                          PixelFont("Times New Roman", 13), QColor(0, 0, 255));
    detailsremail = FixedLabel<ClickLabel>(Panel2, 60, 216, 185, 20,
                                           PixelFont("Times New Roman", 13), QColor(0, 0, 255));
    detailsrnotes = FixedLabel<ClickLabel>(
        Panel2, 60, 239, 185, 47, PixelFont("Times New Roman", 11), Qt::black, topLeft, true);

    struct Hinted {
        ClickLabel* label;
        const char* name;
        const char* hint;
    };
    // The table copies the pointers as they are now, so this loop has to come after the labels are
    // made.
    for (const Hinted& h : {Hinted{detailsrphone, "detailsrphone", "Dial With Phone Dialer"},
                            Hinted{detailsrsite, "detailsrsite", "Go To Web Site"},
                            Hinted{detailsremail, "detailsremail", "Send an E-Mail"},
                            Hinted{detailsrnotes, "detailsrnotes", "Edit Notes"}}) {
        h.label->setObjectName(h.name);
        h.label->setCursor(Qt::PointingHandCursor);
        h.label->setToolTip(QString::fromUtf8(h.hint));
    }
    detailsrname->setObjectName("detailsrname");
    detailsrtype->setObjectName("detailsrtype");
    detailsrfax->setObjectName("detailsrfax");
    detailsraddress->setObjectName("detailsraddress");
}

void PhoneBookWindow::BuildBusyPanel() {
    // Made after the four panels, so it lies above them when shown. The other two pointers are
    // shortcuts to parts that the busy panel supplies.
    busypanel = new ui::BusyPanel(this);
    busymessage = busypanel->Message();
    busyanimate = busypanel->Animation();
}

void PhoneBookWindow::BuildPopups() {
    // Each action belongs to the menu that made it, and the menu to the window, so none of them is
    // deleted by hand.
    filepopup = new QMenu(this);
    filepopup->setObjectName("filepopup");
    MenuItem1 = filepopup->addAction(pictures::ManageListsImage(), QStringLiteral("Manage Lists"));
    MenuItem3 = filepopup->addAction(pictures::PreferencesImage(), QStringLiteral("Preferences"));
    DialMenu =
        filepopup->addAction(pictures::DialImage(), QStringLiteral("Dial With Phone Dialer"));

    searchpopup = new QMenu(this);
    searchpopup->setObjectName("searchpopup");
    ReverseLookup1 =
        searchpopup->addAction(pictures::ReverseLookupImage(), QStringLiteral("Reverse Look-up"));
    AdvancedSearch1 =
        searchpopup->addAction(pictures::AdvancedSearchImage(), QStringLiteral("Advanced Search"));

    helppopup = new QMenu(this);
    helppopup->setObjectName("helppopup");
    HelpMe1 = helppopup->addAction(pictures::AboutImage(), QStringLiteral("About Torvic Soft"));
    homepage1 = helppopup->addAction(pictures::HomePageImage(), maker::HomePageCaption());
    EMail1 = helppopup->addAction(pictures::EmailImage(), maker::EmailCaption());
    MenuItem1->setObjectName("MenuItem1");
    MenuItem3->setObjectName("MenuItem3");
    DialMenu->setObjectName("DialMenu");
    ReverseLookup1->setObjectName("ReverseLookup1");
    AdvancedSearch1->setObjectName("AdvancedSearch1");
    HelpMe1->setObjectName("HelpMe1");
    homepage1->setObjectName("homepage1");
    EMail1->setObjectName("EMail1");
}

// To be run once only: a second run would connect each handler again and a single click would act
// twice. Guarded puts a handler under the general error report, since Qt does not support
// exceptions that leave a slot.
void PhoneBookWindow::ConnectHandlers() {
    ResidentName->installEventFilter(this);
    // An item view receives its mouse and wheel events on its viewport, so a filter on the list
    // itself would miss them.
    ResidentList->viewport()->installEventFilter(this);
    // textChanged also comes when the program sets the text. SetResidentNameQuietly exists for
    // that case: while ResidentNameTag is 1 the lookup does nothing.
    connect(ResidentName, &QLineEdit::textChanged, this,
            [this] { ui::Guarded(desktop_, [this] { ResidentNameChange(); }); });
    // One click on a row runs two handlers: this one when the button goes down, and
    // ResidentListClick when it is released on the same row.
    connect(ResidentList, &QListWidget::pressed, this,
            [this] { ui::Guarded(desktop_, [this] { ResidentListMouseDown(); }); });
    connect(ResidentList, &QListWidget::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { ResidentListClick(); }); });

    // The listing commands run under the general error report themselves.
    connect(addbtn, &QToolButton::clicked, this, &PhoneBookWindow::addbtnClick);
    connect(editbtn, &QToolButton::clicked, this, &PhoneBookWindow::editbtnClick);
    connect(deletebtn, &QToolButton::clicked, this, &PhoneBookWindow::deletebtnClick);
    connect(filebtn, &QToolButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { filebtnClick(); }); });
    connect(searchbtn, &QToolButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { searchbtnClick(); }); });
    connect(helpbtn, &QToolButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { helpbtnClick(); }); });
    connect(citylistbtn, &QToolButton::clicked, this,
            [this] { ui::Guarded(desktop_, [this] { CityListBtnClick(); }); });
    connect(MenuItem1, &QAction::triggered, this,
            [this] { ui::Guarded(desktop_, [this] { MenuItem1Click(); }); });

    // The actions on the card's listing, the Support popup and Preferences.
    auto guarded = [this](void (PhoneBookWindow::*handler)()) {
        // Captures the window and the member pointer by value, because the helper and its argument
        // are gone by the time the signal comes. It takes no parameters, so Qt drops the checked
        // flag that triggered carries.
        return [this, handler] { ui::Guarded(desktop_, [this, handler] { (this->*handler)(); }); };
    };
    connect(detailsrphone, &ClickLabel::clicked, this, guarded(&PhoneBookWindow::DialMenuClick));
    connect(DialMenu, &QAction::triggered, this, guarded(&PhoneBookWindow::DialMenuClick));
    connect(detailsremail, &ClickLabel::clicked, this,
            guarded(&PhoneBookWindow::detailsremailClick));
    connect(detailsrsite, &ClickLabel::clicked, this, guarded(&PhoneBookWindow::detailsrsiteClick));
    connect(detailsrnotes, &ClickLabel::clicked, this,
            guarded(&PhoneBookWindow::detailsrnotesClick));
    connect(HelpMe1, &QAction::triggered, this, guarded(&PhoneBookWindow::HelpMe1Click));
    connect(homepage1, &QAction::triggered, this, guarded(&PhoneBookWindow::homepage1Click));
    connect(EMail1, &QAction::triggered, this, guarded(&PhoneBookWindow::EMail1Click));
    connect(MenuItem3, &QAction::triggered, this, guarded(&PhoneBookWindow::MenuItem3Click));
    connect(AdvancedSearch1, &QAction::triggered, this,
            guarded(&PhoneBookWindow::AdvancedSearch1Click));
    connect(ReverseLookup1, &QAction::triggered, this,
            guarded(&PhoneBookWindow::ReverseLookup1Click));

    // Focus goes back to the name edit whenever a popup closes.
    for (QMenu* popup : {filepopup, searchpopup, helppopup, CityPopup})
        connect(popup, &QMenu::aboutToHide, this, [this] { ResidentName->setFocus(); });

    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

// Sends the text through the desktop interface and not straight to a message box, so the Desktop
// given to the constructor decides how it appears.
void PhoneBookWindow::ShowMessage(const std::string& text) {
    desktop_.ShowMessage(text);
}

// The store calls this back while an operation of its own is under way, so whatever runs from here
// must not assume that the store is idle.
void PhoneBookWindow::RunPending() {
    ui::RunPendingMessages();
}
