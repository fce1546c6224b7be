/*
 * Draws the main window with Qt and carries its events to the toolkit-free logic Form, whose
 * handlers run through Form.Run or Form.Guarded so that no failure leaves a Qt slot. The
 * constructor builds the widgets, the status bar, the tray menu and icon, binds the events, and
 * runs FormCreate last, which loads the rules into the fields. The destructor runs FormDestroy,
 * which saves them. Rule text crosses between QString and the code page: reads go through the
 * cache FRuleTexts, writes through FromCodePage.
 */
#include "app/qt/Form1Window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "app/AppTitle.h"
#include "app/Form1Design.h"
#include "app/qt/ProgramIcon.h"
#include "app/qt/ToolbarGlyph.h"
#include "platform/CodePage.h"
#include "ui_Unit1.h"
#include "widgets/Application.h"
#include "widgets/CodePageText.h"
#include "widgets/Dialogs.h"
#include "widgets/SongFont.h"
#include "widgets/StatusBar.h"
#include "widgets/TaskbarIcon.h"
#include "widgets/UserInputWatch.h"

namespace {
// Width of the rules panel in the design, from which the filter fields' right margins follow.
constexpr int kRulesPanelDesignWidth = 563;

// The size comes from the view, so the text need not end in a null byte.
QString Utf8Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

TForm1Window::TForm1Window(TDialogs& dialogs, TApplicationObject& application, QWidget* parent)
    : QWidget(parent), Form(*this), ui(std::make_unique<Ui::TForm1>()), FDialogs(dialogs),
      FApplication(application), FRuleTexts(TCodePage::FromLocale()) {
    // NotificationAreaExists asks this afresh on each hide, and N18Click returns early while it
    // answers false.
    TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    ui->setupUi(this);
    setWindowTitle(QString::fromStdString(MainWindowCaption()));
    setWindowIcon(ProgramIcon());
    setFont(SongFont());
    BuildStatusBar();
    ui->StatusBar2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ui->ListView1->setColumnWidth(0, 229);
    ui->SpeedButton3->setIcon(ToolbarGlyph(QStringLiteral(":/toolbar/directory.xpm")));
    ui->SpeedButton5->setIcon(ToolbarGlyph(QStringLiteral(":/toolbar/save.xpm")));
    ui->SpeedButton9->setIcon(ToolbarGlyph(QStringLiteral(":/toolbar/about.xpm")));
    ui->SpeedButton2->setIcon(ToolbarGlyph(QStringLiteral(":/toolbar/website.xpm")));
    ui->SpeedButton1->setIcon(ToolbarGlyph(QStringLiteral(":/toolbar/exit.xpm")));

    // The filter fields keep their distance from the rules panel's right edge.
    for (const int filter : kFilterFields) {
        const QLineEdit* edit = RuleEdits()[RuleFieldIndex(filter)];
        // Margins come from the geometry setupUi gave: a field whose right edge is 500 in the
        // 563-wide panel keeps a margin of 563 - 500 - 1 = 62.
        FAnchoredRightMargins.push_back(kRulesPanelDesignWidth - edit->geometry().right() - 1);
    }
    ui->Panel2->installEventFilter(this);

    BuildTrayMenu();
    antTaskbarIcon1 = new TantTaskbarIcon(this);
    antTaskbarIcon1->setObjectName(QStringLiteral("antTaskbarIcon1"));
    antTaskbarIcon1->SetIcon(windowIcon());
    antTaskbarIcon1->SetHint(QString::fromUtf8(kAppTitle));
    // The menu must exist before this line, hence BuildTrayMenu above.
    antTaskbarIcon1->SetPopupMenu(PopupMenu1);
    antTaskbarIcon1->SetVisible(true);
    FUserInput = new TUserInputWatch(this);
    FApplication.SetMainWindow(this);
    // BindEvents needs the actions and the tray icon made above, and FormCreate comes after it so
    // the settings it loads find every rule field in place.
    BindEvents();
    Form.Run(&TForm1::FormCreate);
}

TForm1Window::~TForm1Window() {
    // Run shows whatever saving the settings raises, so the destructor throws nothing.
    Form.Run(&TForm1::FormDestroy);
}

void TForm1Window::BuildStatusBar() {
    ui->StatusBar1->setFont(QApplication::font());
    ui->StatusBar2->setFont(QApplication::font());
    for (int i = 0; i < 4; ++i) {
        // The contact line, the last panel, takes the rest of the bar.
        const std::size_t widthIndex = static_cast<std::size_t>(i);
        QLabel* panel = ui->StatusBar1->AddPanel(
            widthIndex < kStatusPanelWidths.size() ? kStatusPanelWidths[widthIndex] : 0);
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    }
    ui->StatusBar1->Panel(0)->setText(QString::fromUtf8(kCountLabel));
    ui->StatusBar1->Panel(3)->setText(QString::fromStdString(ContactLine()));
}

QString TForm1Window::StatusPanelText(int panel) const {
    return ui->StatusBar1->Panel(panel)->text();
}

void TForm1Window::BuildTrayMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Pointers to the members let the loop store each action it makes into N17 .. N23 in the
    // design's order.
    QAction** const items[] = {&N17, &N18, &N19, &N20, &N21, &N22, &N23};
    static_assert(std::size(items) == kTrayMenu.size(), "one action for every item of the menu");
    std::size_t i = 0;
    for (const TTrayMenuItem& design : kTrayMenu) {
        // A "-" caption makes a separator, which is still a QAction and still gets its name and
        // starting state.
        QAction* action = design.Caption == std::string_view("-")
                              ? PopupMenu1->addSeparator()
                              : PopupMenu1->addAction(QString::fromUtf8(design.Caption));
        action->setObjectName(QString::fromLatin1(design.Name));
        action->setEnabled(design.EnabledAtStart);
        *items[i++] = action;
    }
}

void TForm1Window::BindEvents() {
    // Each bound event reaches Form only through Run, so a failing handler shows its error box and
    // the slot returns normally.
    auto bind = [this](auto* source, auto signal, TForm1::THandler handler) {
        connect(source, signal, this, [this, handler] { Form.Run(handler); });
    };
    bind(N17, &QAction::triggered, &TForm1::N17Click);
    bind(N18, &QAction::triggered, &TForm1::N18Click);
    // Some controls share a handler: N19 runs N14Click, N21 and SpeedButton9 run N15Click, and
    // SpeedButton2 runs N20Click.
    bind(N19, &QAction::triggered, &TForm1::N14Click);
    bind(N20, &QAction::triggered, &TForm1::N20Click);
    bind(N21, &QAction::triggered, &TForm1::N15Click);
    bind(N23, &QAction::triggered, &TForm1::N23Click);
    bind(ui->SpeedButton3, &QToolButton::clicked, &TForm1::SpeedButton3Click);
    bind(ui->SpeedButton5, &QToolButton::clicked, &TForm1::SpeedButton5Click);
    bind(ui->SpeedButton9, &QToolButton::clicked, &TForm1::N15Click);
    bind(ui->SpeedButton2, &QToolButton::clicked, &TForm1::N20Click);
    bind(ui->SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);
    // Button1 goes through ClickButton1, which discards failures instead of showing them.
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Form.ClickButton1(); });
    antTaskbarIcon1->OnClick = [this] { Form.Run(&TForm1::N17Click); };
    // ApplicationMinimized hides only once FormCreate has set FMinimizeBound.
    FApplication.OnMinimize = [this] { Form.ApplicationMinimized(); };
}

TRuleEdits TForm1Window::RuleEdits() const {
    return MakeRuleEdits(ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6,
                         ui->Edit7, ui->Edit8, ui->Edit9, ui->Edit10, ui->Edit11, ui->Edit12);
}

std::string TForm1Window::RuleFieldText(int editNumber) const {
    // FRuleTexts converts only when the field's text has changed since the last read, and the
    // bytes are copied into the result.
    return FRuleTexts.Converted(editNumber, RuleEdits()[RuleFieldIndex(editNumber)]->text());
}

void TForm1Window::SetRuleFieldText(int editNumber, const std::string& text) {
    // Writes bypass FRuleTexts: its next read finds the text differing from the cached source and
    // converts again.
    RuleEdits()[RuleFieldIndex(editNumber)]->setText(FromCodePage(text));
}

void TForm1Window::SetStatusPanel(int panel, std::string_view text) {
    ui->StatusBar1->Panel(panel)->setText(Utf8Text(text));
}

void TForm1Window::SetProgressLine(std::string_view label, std::string_view path) {
    // The label is the program's UTF-8 text and the path raw bytes in the code page, so each is
    // decoded its own way.
    ui->StatusBar2->setText(Utf8Text(label) + FromCodePage(path));
}

void TForm1Window::ClearResultRows() {
    ui->ListView1->clear();
}

void TForm1Window::AddResultRow(const std::string& path) {
    ui->ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{FromCodePage(path)}));
}

void TForm1Window::ShowLastResultRow() {
    const int rows = ui->ListView1->topLevelItemCount();
    // An empty list has no row to scroll to.
    if (rows > 0) {
        ui->ListView1->scrollToItem(ui->ListView1->topLevelItem(rows - 1));
    }
}

void TForm1Window::EnableN17(bool enabled) {
    N17->setEnabled(enabled);
}

void TForm1Window::EnableN18(bool enabled) {
    N18->setEnabled(enabled);
}

bool TForm1Window::NotificationAreaExists() const {
    return TrayAvailable();
}

void TForm1Window::ShowWindow() {
    show();
}

void TForm1Window::HideWindow() {
    hide();
}

void TForm1Window::ShowTaskbarButton(bool shown) {
    FApplication.ShowApplicationWindow(shown);
}

void TForm1Window::RestoreApplication() {
    FApplication.Restore();
}

void TForm1Window::BringToFront() {
    raise();
    activateWindow();
}

void TForm1Window::SetHintColour(TColour colour) {
    FApplication.SetHintColour(QColor(colour.Red, colour.Green, colour.Blue));
}

TQuestionAnswer TForm1Window::AskQuestion(std::string_view text) {
    switch (FDialogs.Confirm(this, Utf8Text(text))) {
    case TConfirmAnswer::Yes:
        return TQuestionAnswer::Yes;
    case TConfirmAnswer::No:
        return TQuestionAnswer::No;
    // A box shut without a choice leaves the switch and reaches the final return.
    case TConfirmAnswer::Closed:
        break;
    }
    return TQuestionAnswer::Closed;
}

void TForm1Window::CloseQuestions() {
    FDialogs.CloseConfirms();
}

void TForm1Window::ShowError(const std::string& message) {
    FDialogs.Error(this, FromCodePage(message));
}

bool TForm1Window::SelectDirectory(std::string& directory) {
    return FDialogs.SelectDirectory(this, directory);
}

std::string TForm1Window::SaveFileName() {
    return FDialogs.SaveFileName(this);
}

void TForm1Window::OpenLink(std::string_view /*verb*/, std::string_view target) {
    // The desktop's opener has no verbs: it opens web and mail addresses alike.
    FDialogs.OpenUrl(QUrl(Utf8Text(target)));
}

void TForm1Window::Close() {
    close();
}

void TForm1Window::CloseSoon() {
    // The zero timer runs the close from the event loop after the current handler has returned,
    // instead of inside it.
    QTimer::singleShot(0, this, [this] { close(); });
}

void TForm1Window::ProcessMessages() {
    QCoreApplication::processEvents();
}

void TForm1Window::WatchForUserInput() {
    // Form.UserInputCame clears FSessionEnding, so the next key or mouse press lets the exit
    // question be asked again.
    FUserInput->Arm([this] { Form.UserInputCame(); });
}

void TForm1Window::closeEvent(QCloseEvent* event) {
    // The event is ignored first, so the window stays open unless Form agrees. Once it agrees, the
    // event is accepted and the event loop is told to quit.
    event->ignore();
    // The window system's close (the close box, Alt+F4) comes as a spontaneous event.
    if (Form.CloseQuery(event->spontaneous())) {
        event->accept();
        QCoreApplication::quit();
    }
}

void TForm1Window::CommitDataRequest(QSessionManager& manager) {
    // A failure in SessionEnds, such as one in saving the settings, is shown by Guarded instead of
    // leaving the slot.
    Form.Guarded([this, &manager] {
        // Asking needs the session manager's leave, which allowsInteraction() requests.
        const bool mayAsk = Form.SessionWouldAsk() && manager.allowsInteraction();
        const bool ends = Form.SessionEnds(mayAsk);
        // The leave gained from allowsInteraction is handed back whether or not the session ends.
        if (mayAsk) {
            manager.release();
        }
        // cancel asks the session manager to stop the logout, which happens when SessionEnds
        // answers false.
        if (!ends) {
            manager.cancel();
        }
    });
}

bool TForm1Window::eventFilter(QObject* watched, QEvent* event) {
    // Each filter field's right edge follows the panel's width. With margin 62, a 563-wide panel
    // gives 563 - 1 - 62 = 500, the design's edge, and a 700-wide panel gives 637, while left, top
    // and height stay.
    if (watched == ui->Panel2 && event->type() == QEvent::Resize) {
        const int width = ui->Panel2->width();
        std::size_t i = 0;
        for (const int filter : kFilterFields) {
            QLineEdit* edit = RuleEdits()[RuleFieldIndex(filter)];
            QRect g = edit->geometry();
            g.setRight(width - 1 - FAnchoredRightMargins[i++]);
            edit->setGeometry(g);
        }
    }
    // Nothing is consumed here, so Panel2 still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
