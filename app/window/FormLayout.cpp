// The window's controls and menus as designed: places, sizes, fonts, stacking and tab order.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "app/window/CommandRunner.h"
#include "app/window/ItemGrid.h"
#include "app/window/LogPane.h"
#include "app/window/TForm1.h"
#include "app/window/WindowFonts.h"

using namespace korslenta;

namespace {

const QColor kMoneyGreen(192, 220, 192);

// Windows gives Tahoma 8 pt a line of 13 pixels; Wine's Tahoma has the same widths but a shorter
// line, so a label of the window font keeps the design's height.
constexpr int kWindowFontLineHeight = 13;

QLabel* makeLabel(QWidget* parent, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->move(left, top);
    // This is a floor only: a font with taller lines still gets its full height.
    label->setMinimumHeight(kWindowFontLineHeight);
    // No layout manages the label, so it has to take its size from the caption here.
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    return button;
}

// Sets the role in every colour group, so the colour stays when the widget is disabled. The
// palette is a copy and takes effect only through setPalette.
void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Only while enabled: a button switched off during a command keeps the style's grey and does not
// look clickable.
void setEnabledTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    // The Disabled group is left alone, which is what lets the style's grey through.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    widget->setPalette(palette);
}

}  // namespace

// Creation order is stacking order: later controls lie above earlier ones.
void TForm1::buildControls() {
    // Set before any control is made, because the labels measure their captions with the inherited
    // font as they are created.
    setFont(windowFont());
    surface_ = new QWidget(this);
    // A plain child widget does not paint its own background unless told to; without this the
    // green set next would not show.
    surface_->setAutoFillBackground(true);
    setTextColour(surface_, QPalette::Window, kMoneyGreen);
    // Sends the surface's events through this window's eventFilter before the surface handles
    // them.
    surface_->installEventFilter(this);
    setCentralWidget(surface_);

    Label1 = makeLabel(surface_, QStringLiteral("Марка"), 256, 8);
    Label2 = new QLabel(QStringLiteral("0"), surface_);
    // The font must come before adjustSize below, which measures the "0" with it.
    Label2->setFont(counterFont());
    setTextColour(Label2, QPalette::WindowText, Qt::blue);
    Label2->move(384, 12);
    Label2->adjustSize();
    Label3 = makeLabel(surface_, QStringLiteral("ЗН12345678"), 256, 27);

    // Geometry is left, top, width, height: this button covers x from 152 up to 227, clear of the
    // labels that start at 256.
    подключить = makeButton(surface_, QStringLiteral("подключить"), {152, 8, 75, 25});
    считать = makeButton(surface_, QStringLiteral("Считать"), {448, 8, 75, 25});

    RichEdit1 = new LogPane(surface_);
    // The pane spans y 360 to 577, and the grid made next spans 46 to 579 with the same left edge
    // and width. The grid therefore covers the pane completely while both are shown, and swapping
    // their creation would put the log on top.
    RichEdit1->setGeometry(8, 360, 809, 217);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves the focus on instead of being taken as text, so the pane does not interrupt the
    // order set in arrangeTabOrder.
    RichEdit1->setTabChangesFocus(true);

    StringGrid1 = new ItemGrid(state_->table, surface_);
    StringGrid1->setGeometry(8, 46, 809, 533);
    // Child widgets inherit the surface's palette, so without this the grid's Window role would be
    // green too; it takes the grid's Base colour instead.
    setTextColour(StringGrid1, QPalette::Window, StringGrid1->palette().color(QPalette::Base));

    Button3 = makeButton(surface_, QStringLiteral("Удалить всё"), {726, 8, 75, 25});
    Записать = makeButton(surface_, QStringLiteral("Записать"), {561, 8, 74, 25});
    setEnabledTextColour(Записать, QPalette::ButtonText, Qt::black);

    edt1 = new QLineEdit(surface_);
    edt1->setGeometry(25, 8, 121, 25);
    edt1->setFont(addressFont());
    setTextColour(edt1, QPalette::Text, Qt::blue);

    // Only the settings are prepared here; the dialogs are run by N4Click and N5Click through
    // choose().
    dlgOpen1 = openDialogSettings();
    dlgSave1 = saveDialogSettings();
}

// Must run after buildControls, since the popup menu is handed to StringGrid1.
void TForm1::buildMenus() {
    MainMenu1 = menuBar();
    N1 = MainMenu1->addAction(QStringLiteral("|"));  // a separator on the bar; does nothing
    N2 = MainMenu1->addMenu(QStringLiteral("Файл"));
    N4 = N2->addAction(QStringLiteral("Открыть"));
    N5 = N2->addAction(QStringLiteral("Сохранить"));
    N6 = N2->addAction(QStringLiteral("Выход"));
    N3 = MainMenu1->addMenu(QStringLiteral("Правка"));
    N7 = N3->addAction(QStringLiteral("Копировать"));
    N8 = N3->addAction(QStringLiteral("Вставить"));
    N9 = N3->addAction(QStringLiteral("Очистить"));
    N21 = N3->addAction(QStringLiteral("Отменить"));
    N13 = MainMenu1->addMenu(QStringLiteral("Настройка"));
    N15 = N13->addAction(QStringLiteral("Регистрация ПК в РРО"));
    N16 = N13->addAction(QStringLiteral("Отмена Регистрации"));
    N14 = MainMenu1->addMenu(QStringLiteral("Справка"));
    N17 = N14->addAction(QStringLiteral("Подключение"));
    N18 = N14->addAction(QStringLiteral("Ошибки РРО"));
    N19 = N14->addAction(QStringLiteral("О разработчике"));
    N20 = N14->addAction(QStringLiteral("О программе"));

    // The popup has actions of its own with the captions of the edit menu's, so each set has to be
    // connected and guarded separately. The window is its parent and deletes it.
    PopupMenu1 = new QMenu(this);
    N10 = PopupMenu1->addAction(QStringLiteral("Копировать"));
    N11 = PopupMenu1->addAction(QStringLiteral("Вставить"));
    N12 = PopupMenu1->addAction(QStringLiteral("Очистить"));
    StringGrid1->setPopupMenu(PopupMenu1);

    // The client area has the design's size; the menu bar comes on top of it.
    resize(kClientSize.width(), kClientSize.height() + MainMenu1->sizeHint().height());
}

// Needs the controls, the menus and runner_ to exist already, as it connects the first two and
// registers them with the third.
void TForm1::wireCommands() {
    connect(подключить, &QPushButton::clicked, this, &TForm1::подключитьClick);
    connect(считать, &QPushButton::clicked, this, &TForm1::считатьClick);
    connect(Записать, &QPushButton::clicked, this, &TForm1::ЗаписатьClick);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    connect(N5, &QAction::triggered, this, &TForm1::N5Click);
    connect(N6, &QAction::triggered, this, &TForm1::N6Click);
    connect(N7, &QAction::triggered, this, &TForm1::CopyByf);
    connect(N8, &QAction::triggered, this, &TForm1::pasteByf);
    connect(N9, &QAction::triggered, this, &TForm1::N9Click);
    // The popup items run the same slots as N7, N8 and N9, so a change to one of those commands
    // reaches both menus.
    connect(N10, &QAction::triggered, this, &TForm1::CopyByf);
    connect(N11, &QAction::triggered, this, &TForm1::pasteByf);
    connect(N12, &QAction::triggered, this, &TForm1::N9Click);
    connect(N21, &QAction::triggered, this, &TForm1::N21Click);
    wireGridKeys();
    connect(N15, &QAction::triggered, this, &TForm1::N15Click);
    connect(N16, &QAction::triggered, this, &TForm1::N16Click);
    connect(N17, &QAction::triggered, this, &TForm1::N17Click);
    connect(N18, &QAction::triggered, this, &TForm1::N18Click);
    connect(N19, &QAction::triggered, this, &TForm1::N19Click);
    connect(N20, &QAction::triggered, this, &TForm1::N20Click);

    for (QWidget* button : {подключить, считать, Button3, Записать}) runner_->guard(button);
    // Guarding the menu's own action disables its title on the bar, and with it the way to its
    // items, so the items need no guard of their own.
    for (QMenu* menu : {N2, N3, N13, N14}) runner_->guard(menu->menuAction());
    // The popup has no title on the bar, so its items are guarded one by one. The list is read
    // once: an item added to the popup later would not be guarded.
    for (QAction* action : PopupMenu1->actions()) runner_->guard(action);
}

void TForm1::arrangeTabOrder() {
    const QWidget* order[] = {подключить, считать, RichEdit1, StringGrid1, Button3, Записать, edt1};
    // Each call puts one widget right after its predecessor, so the pairs must be linked from
    // front to back: i = 1 puts считать after подключить, and i = 6 ends the chain with edt1 after
    // Записать.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
}
