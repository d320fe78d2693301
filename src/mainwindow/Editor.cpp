/*
 * Builds the main window from two tables, one for the menu and one for the toolbars, and connects
 * each command to a TForm1 method. Pointers to members in the tables let one loop create a control
 * and store it in its public field. The menu is built first, because toolbar buttons look up the
 * stored menu actions to copy their enabled state. A command click runs its handler inside
 * ErrorBox::run; toolbar routers trigger the menu item, so both ways in reach the same handler.
 * The rest is start-up state, showing and hiding toolbars, and exit.
 */
#include "mainwindow/Editor.h"

#include "common/Accessibility.h"
#include "common/Application.h"
#include "common/ErrorBox.h"
#include "common/HintTracker.h"
#include "common/Pictures.h"
#include "common/SecondaryWindow.h"
#include "formatting/InstalledFaces.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/ShortcutSearch.h"
#include "mainwindow/ToolBar.h"
#include "mainwindow/WindowTitle.h"
#include "textarea/RichEdit.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorath {

namespace {

// The size inside the border. The constructor adds the border on both sides, so the window becomes
// 534 + 2 = 536 wide and 327 + 2 = 329 high, plus the menu bar's height.
constexpr QSize ClientSize(534, 327);
// Handed to centreOnDesktop when the window is placed; the constructor's resize works from
// ClientSize instead.
constexpr QSize OutsideSize(544, 375);
constexpr int BorderWidth = 1;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A picture of its own wins over an index. Index 0 is a valid picture, so "none" is -1, the
// default of PictureRef, and gives an empty icon.
QIcon pictureOf(const PictureRef &picture)
{
    if (picture.own)
        return Pictures::own(QString::fromLatin1(picture.own));
    return picture.index >= 0 ? Pictures::imageList(picture.index) : QIcon();
}

// Menus whose disabled items can be highlighted, greyed, as the platform's
// menus are: so their hints show too.
class MenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(windowTitleFor(QString()));
    setWindowIcon(Pictures::own(QStringLiteral("form1")));
    setFont(windowFont());

    shortcuts_ = new ShortcutSearch(this);
    hints_ = new HintTracker(this);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("Form1Client"));
    stack_ = new QVBoxLayout(client);
    stack_->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    stack_->setSpacing(0);
    setCentralWidget(client);

    // The order counts. buildToolbars needs the actions stored by buildMenu, and the widgets join
    // stack_ from top to bottom: the two toolbars, the text area, then the bottom bar. The tab
    // order below needs both pickers and the text area to exist.
    buildMenu();
    buildToolbars();
    setupFormatting();
    buildTextArea();
    buildBottomBar();
    setupAccessories();
    setTabOrder(FontBox, TamBox);
    setTabOrder(TamBox, RichE);
    connect(hints_, &HintTracker::hintChanged, this,
            [this](const QString &hint) { Status->setPanelText(0, hint); });

    // The client area has its stored size; the menu bar sits above it.
    resize(ClientSize.width() + 2 * BorderWidth,
           ClientSize.height() + 2 * BorderWidth + menuBar()->sizeHint().height());
    // Comes after the build steps because it uses the text area, the edit actions and the font
    // picker straight away.
    FormCreate();
    nameControlsForScreenReaders(this);
}

TForm1::~TForm1() = default;

void TForm1::showCentred()
{
    SecondaryWindow::centreOnDesktop(this, OutsideSize);
    show();
    // Without a window manager nobody else gives the new window the focus.
    activateWindow();
}

void TForm1::buildMenu()
{
    // One style serves all the menus. QWidget::setStyle does not take ownership, so the window is
    // made its parent and deletes it.
    auto *menuStyle = new MenuStyle;
    menuStyle->setParent(this);
    // parents[d] is the menu last opened at depth d, and an entry of depth d goes into parents[d -
    // 1]. A submenu of depth 1 is added to parents[0] and kept in parents[1], where the depth 2
    // items after it land. So a menu must come before its contents in the table, and items and
    // separators need a depth of at least 1.
    QMenu *parents[3] = {nullptr, nullptr, nullptr};
    for (const MenuEntry &entry : menuTable()) {
        QAction *item = nullptr;
        if (entry.kind == MenuEntry::Menu) {
            QMenu *menu = entry.depth == 0 ? menuBar()->addMenu(text(entry.caption))
                                           : parents[entry.depth - 1]->addMenu(text(entry.caption));
            menu->setObjectName(QString::fromLatin1(entry.name));
            menu->setStyle(menuStyle);
            hints_->watchMenu(menu);
            parents[entry.depth] = menu;
            // Written without a null check, so each Menu entry must name its menu field; the
            // action field further down is optional.
            this->*entry.menu = menu;
            item = menu->menuAction();
        } else if (entry.kind == MenuEntry::Separator) {
            item = parents[entry.depth - 1]->addSeparator();
        } else {
            QString caption = text(entry.caption);
            // No shortcut is written as an empty string, not a null pointer, since the first
            // character is read here. QMenu shows what follows the tab in its shortcut column.
            if (*entry.shortcut)
                caption += QLatin1Char('\t') + QString::fromLatin1(entry.shortcut);
            item = parents[entry.depth - 1]->addAction(caption);
            item->setCheckable(entry.checkable);
            item->setChecked(entry.checked);
            shortcuts_->add(item, QKeySequence(QString::fromLatin1(entry.shortcut)));
            const Handler handler = entry.handler;
            connect(item, &QAction::triggered, this, [this, item, handler] {
                // Qt flips a check item before it reports the click; the
                // handlers set the check themselves.
                if (item->isCheckable()) {
                    // Example: clicking an unchecked item makes Qt check it, and this unchecks it
                    // again without a toggled signal. The handler then starts from the state
                    // before the click. The blocker ends with this block, so changes made by the
                    // handler signal as usual.
                    const QSignalBlocker block(item);
                    item->setChecked(!item->isChecked());
                }
                ErrorBox::run([this, handler] { (this->*handler)(); });
            });
        }
        // Shared by all three kinds; a menu takes part through its menuAction, which carries its
        // name, icon and hint.
        item->setObjectName(QString::fromLatin1(entry.name));
        item->setIcon(pictureOf(entry.picture));
        HintTracker::setHint(item, text(entry.hint));
        if (entry.action)
            this->*entry.action = item;
    }
}

void TForm1::buildToolbars()
{
    padrao = new ToolBar(QStringLiteral("padrao"));
    formatacao = new ToolBar(QStringLiteral("formatacao"));
    stack_->addWidget(padrao);
    stack_->addWidget(formatacao);

    for (const ToolEntry &entry : toolTable()) {
        // Any bar name other than "padrao" puts the item on formatacao.
        ToolBar *bar = QLatin1String(entry.bar) == QLatin1String("padrao") ? padrao : formatacao;
        const QString name = QString::fromLatin1(entry.name);
        QWidget *item = nullptr;
        switch (entry.kind) {
        case ToolEntry::Separator:
        case ToolEntry::Divider:
            item = new ToolSeparator(name, entry.kind == ToolEntry::Divider);
            break;
        case ToolEntry::FontPicker:
        case ToolEntry::SizePicker: {
            auto *box = new QComboBox;
            box->setEditable(true);
            // Text typed into a picker and confirmed with Enter is not added to its list.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setFixedSize(entry.kind == ToolEntry::FontPicker ? 193 : 49, 21);
            (entry.kind == ToolEntry::FontPicker ? FontBox : TamBox) = box;
            item = box;
            break;
        }
        case ToolEntry::Push:
        case ToolEntry::Check: {
            auto *button = new QToolButton;
            button->setAutoRaise(true);
            button->setFixedSize(23, 22);
            button->setIconSize(QSize(16, 16));
            button->setIcon(Pictures::imageList(entry.picture));
            button->setCheckable(entry.kind == ToolEntry::Check);
            // A click leaves the keyboard focus where it was, so the user can go on typing in the
            // text area.
            button->setFocusPolicy(Qt::NoFocus);
            const Handler handler = entry.handler;
            connect(button, &QToolButton::clicked, this,
                    [this, handler] { ErrorBox::run([this, handler] { (this->*handler)(); }); });
            this->*entry.button = button;
            // The action must already be stored: followItem reads its state at once.
            if (entry.follows)
                followItem(button, this->*entry.follows);
            item = button;
            break;
        }
        }
        item->setObjectName(name);
        if (*entry.hint)
            HintTracker::setHint(item, text(entry.hint), true);
        bar->addItem(item);
    }

    // The pickers react to the user's edits and list choices, never to the
    // program setting their entry.
    connect(FontBox->lineEdit(), &QLineEdit::textEdited, this, [this] { FontBoxChange(); });
    // activated also fires when the user picks the entry that is already current, unlike
    // currentIndexChanged.
    connect(FontBox, &QComboBox::activated, this, [this] { FontBoxChange(); });
    connect(TamBox->lineEdit(), &QLineEdit::textEdited, this, [this] { TamBoxChange(); });
    connect(TamBox, &QComboBox::activated, this, [this] { TamBoxChange(); });
}

// A button whose command is a menu item's is available exactly when the item
// is: whatever enables or disables the item does the same to the button.
void TForm1::followItem(QToolButton *button, QAction *item)
{
    // enabledChanged reports later changes only, so the present state is copied first.
    button->setEnabled(item->isEnabled());
    connect(item, &QAction::enabledChanged, button, &QToolButton::setEnabled);
}

void TForm1::buildTextArea()
{
    RichE = new RichEdit;
    // The text area has no menu of its own: Qt's would offer commands that
    // bypass the program's (a paste while Colar is off, Ctrl+A as select all).
    RichE->setContextMenuPolicy(Qt::PreventContextMenu);
    HintTracker::setHint(RichE, AppTitle, true);
    // The stretch of 1 gives the text area the spare height; the toolbars and the bottom bar are
    // added without one.
    stack_->addWidget(RichE, 1);
    connect(RichE, &TextArea::textChanged, this,
            [this] { ErrorBox::run([this] { RichEChange(); }); });
    // Finishes an indicator that RichEChange could not show yet because wrapped rows were still
    // being counted.
    connect(RichE, &TextArea::rowsCounted, this, &TForm1::showCaretPlace);
}

void TForm1::buildBottomBar()
{
    Panel1 = new QFrame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setFixedHeight(23);
    Panel1->setAutoFillBackground(true);
    stack_->addWidget(Panel1);

    struct Speed {
        QToolButton *TForm1::*button;
        const char *name;
        int left;
        const char *picture;
        const char *hint;
        Handler handler;
    };
    // The buttons are 17 wide and start 21 apart (5, 26, 47), which leaves gaps of 4 pixels.
    const Speed speeds[] = {
        {&TForm1::SpeedButton1, "SpeedButton1", 5, "speedbutton1", "|PassWord",
         &TForm1::SpeedButton1Click},
        {&TForm1::SpeedButton2, "SpeedButton2", 26, "speedbutton2", "|Data e Hora.",
         &TForm1::SpeedButton2Click},
        {&TForm1::SpeedButton3, "SpeedButton3", 47, "speedbutton3", "|Calculadora.",
         &TForm1::SpeedButton3Click},
    };
    for (const Speed &speed : speeds) {
        auto *button = new QToolButton(Panel1);
        button->setObjectName(QString::fromLatin1(speed.name));
        button->setGeometry(speed.left, 3, 17, 17);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(16, 16));
        button->setIcon(Pictures::own(QString::fromLatin1(speed.picture)));
        HintTracker::setHint(button, text(speed.hint), true);
        const Handler handler = speed.handler;
        connect(button, &QToolButton::clicked, this,
                [this, handler] { ErrorBox::run([this, handler] { (this->*handler)(); }); });
        this->*speed.button = button;
    }

    // Panel 0 shows the hints and panel 2 the caret position. The widths add up to 642 of the 657
    // pixels given below.
    Status = new StatusLine(QStringLiteral("Status"),
                            {{464, true}, {8, false}, {120, true}, {50, false}}, Panel1);
    Status->setGeometry(70, 1, 657, 19);
    // The classic system status-bar font, which the panels' widths were made
    // for; the desktop's own is wider and would cut the caret position.
    Status->setFont(windowFont());

    DH = new QLabel(Panel1);
    DH->setObjectName(QStringLiteral("DH"));
    // Status ends at 70 + 657 = 727 and this label starts at 672, so they overlap by 55 pixels.
    // Being created later, the label lies on top when shown.
    DH->setGeometry(672, 3, 119, 17);
    DH->setFrameStyle(QFrame::Panel | QFrame::Raised);
    DH->setLineWidth(1);
    DH->setAlignment(Qt::AlignCenter);
    DH->setAutoFillBackground(true);
    // Stays hidden until SpeedButton2Click shows it; Timer1Timer sets its text in the meantime.
    DH->hide();
}

void TForm1::FormCreate()
{
    RichE->clear();
    // Must follow the clearing: a text change runs RichEChange, which enables Recortar1 and
    // Copiar1.
    disableEditCommands();

    FontBox->clear();
    FontBox->addItems(installedFaces());
    FontBox->setCurrentIndex(0);
    // Setting the index from code emits neither textEdited nor activated, so the handler is called
    // directly to take up the first face.
    FontBoxChange();
}

void TForm1::Sair1Click()
{
    // Leaves the event loop directly instead of closing the window, so closeEvent is not part of
    // this path.
    QApplication::exit(0);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, other windows included.
    event->accept();
    QApplication::exit(0);
}

// The bar shown last ends up on top: hiding and showing formatacao again moves it above padrao. It
// is taken out of the layout first so that it is not listed there twice.
void TForm1::showToolbarOnTop(ToolBar *bar)
{
    stack_->removeWidget(bar);
    stack_->insertWidget(0, bar);
    bar->show();
}

void TForm1::toggleToolbar(ToolBar *bar, QAction *item)
{
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // main window is not on screen.
    if (!bar->isHidden()) {
        bar->hide();
        item->setChecked(false);
    } else {
        showToolbarOnTop(bar);
        item->setChecked(true);
    }
}

void TForm1::Padrao1Click()
{
    toggleToolbar(padrao, Padrao1);
}

void TForm1::Formatacao1Click()
{
    toggleToolbar(formatacao, Formatacao1);
}

// In this and the following routers, trigger() emits the same signal as a menu click, so the
// check-state handling and ErrorBox::run in buildMenu apply here too. Triggering a disabled item
// does nothing.
void TForm1::ToolButton1Click()
{
    Novo1->trigger();
}
void TForm1::ToolButton2Click()
{
    Abrir1->trigger();
}
void TForm1::ToolButton3Click()
{
    Salvar1->trigger();
}
void TForm1::ToolButton6Click()
{
    Copiar1->trigger();
}
void TForm1::ToolButton7Click()
{
    Recortar1->trigger();
}
void TForm1::ToolButton9Click()
{
    Colar1->trigger();
}
void TForm1::ToolButton12Click()
{
    Imprimir1->trigger();
}
void TForm1::ToolButton14Click()
{
    Sair1->trigger();
}
void TForm1::NClick()
{
    Negrito2->trigger();
}
void TForm1::IClick()
{
    Itlico1->trigger();
}
void TForm1::SClick()
{
    Sublinhado1->trigger();
}
void TForm1::TClick()
{
    Tachado1->trigger();
}
// Font is the menu action declared in TForm1, not the submenu Font1 or a QFont.
void TForm1::FontBotaoClick()
{
    Font->trigger();
}
void TForm1::SPClick()
{
    Cor1->trigger();
}

} // namespace velmorath
