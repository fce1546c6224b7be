#include "app/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>

#include "about/MakerDetails.h"
#include "app/AppTitle.h"
#include "app/EditRuleFields.h"
#include "app/ProgramIcon.h"
#include "app/ToolbarGlyph.h"
#include "platform/CodePage.h"
#include "settings/Settings.h"
#include "text/StringList.h"
#include "ui_Unit1.h"
#include "widgets/Application.h"
#include "widgets/Dialogs.h"
#include "widgets/Guard.h"
#include "widgets/SongFont.h"
#include "widgets/StatusBar.h"
#include "widgets/TaskbarIcon.h"
#include "widgets/UserInputWatch.h"

TForm1* Form1 = nullptr;
std::string CurrentFileName;
std::int32_t ChangedCount = 0;

namespace {
const QColor kHintColour(0, 255, 0); // lime green
constexpr int kStatusPanelWidths[3] = {39, 60, 180};
// Width of the rules panel in the design, from which the filter fields' right margins follow.
constexpr int kRulesPanelDesignWidth = 563;
const char* const kExitQuestion = "确认退出Zeroraz网页批量修改器吗?";
} // namespace

template <class F> void TForm1::Guard(F&& body) {
    Guarded(FDialogs, this, std::forward<F>(body));
}

TForm1::TForm1(TDialogs& dialogs, TApplicationObject& application, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), FDialogs(dialogs),
      FApplication(application), FRules(TCodePage::FromLocale()) {
    TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    ui->setupUi(this);
    setWindowTitle(QString::fromUtf8(kAppTitle) + QStringLiteral(" —主页: ") +
                   QString::fromUtf8(kMakerHomePage) + QStringLiteral(" QQ:") +
                   QString::fromUtf8(kMakerQQNumber));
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
        FAnchoredRightMargins.push_back(kRulesPanelDesignWidth - edit->geometry().right() - 1);
    }
    ui->Panel2->installEventFilter(this);

    BuildTrayMenu();
    antTaskbarIcon1 = new TantTaskbarIcon(this);
    antTaskbarIcon1->setObjectName(QStringLiteral("antTaskbarIcon1"));
    antTaskbarIcon1->SetIcon(windowIcon());
    antTaskbarIcon1->SetHint(QString::fromUtf8(kAppTitle));
    antTaskbarIcon1->SetPopupMenu(PopupMenu1);
    antTaskbarIcon1->SetVisible(true);
    FUserInput = new TUserInputWatch(this);
    BindEvents();
    FormCreate();
}

TForm1::~TForm1() {
    Guard([this] { FormDestroy(); });
}

void TForm1::BuildStatusBar() {
    ui->StatusBar1->setFont(QApplication::font());
    ui->StatusBar2->setFont(QApplication::font());
    for (int i = 0; i < 4; ++i) {
        // The contact line, the last panel, takes the rest of the bar.
        QLabel* panel = ui->StatusBar1->AddPanel(i < 3 ? kStatusPanelWidths[i] : 0);
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    }
    SetStatusPanel(0, QStringLiteral("数量："));
    SetStatusPanel(3, QStringLiteral("QQ号码:") + QString::fromUtf8(kMakerQQNumber) +
                          QStringLiteral(" MSN号码:") + QString::fromUtf8(kMakerMsnAccount));
}

void TForm1::SetStatusPanel(int panel, const QString& text) {
    ui->StatusBar1->Panel(panel)->setText(text);
}

QString TForm1::StatusPanelText(int panel) const {
    return ui->StatusBar1->Panel(panel)->text();
}

void TForm1::BuildTrayMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    N17 = item("N17", QStringLiteral("显示主程序(&S)"));
    N17->setEnabled(false);
    N18 = item("N18", QStringLiteral("最小化显示(&M)"));
    N19 = item("N19", QStringLiteral("与我们联系(&L)"));
    N20 = item("N20", QStringLiteral("访问Ziridez主页(&V)"));
    N21 = item("N21", QStringLiteral("关于本软件(&A)"));
    N22 = PopupMenu1->addSeparator();
    N22->setObjectName(QStringLiteral("N22"));
    N23 = item("N23", QStringLiteral("退 出(&Exit)"));
}

void TForm1::BindEvents() {
    auto bind = [this](auto* source, auto signal, void (TForm1::*handler)()) {
        connect(source, signal, this,
                [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
    };
    bind(N17, &QAction::triggered, &TForm1::N17Click);
    bind(N18, &QAction::triggered, &TForm1::N18Click);
    bind(N19, &QAction::triggered, &TForm1::N14Click);
    bind(N20, &QAction::triggered, &TForm1::N20Click);
    bind(N21, &QAction::triggered, &TForm1::N15Click);
    bind(N23, &QAction::triggered, &TForm1::N23Click);
    bind(ui->SpeedButton3, &QToolButton::clicked, &TForm1::SpeedButton3Click);
    bind(ui->SpeedButton5, &QToolButton::clicked, &TForm1::SpeedButton5Click);
    bind(ui->SpeedButton9, &QToolButton::clicked, &TForm1::N15Click);
    bind(ui->SpeedButton2, &QToolButton::clicked, &TForm1::N20Click);
    bind(ui->SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);
    // The hidden button runs the pass of one file; every failure in it is discarded.
    connect(ui->Button1, &QPushButton::clicked, this, [this] {
        try {
            Button1Click();
        } catch (...) {
        }
    });
    antTaskbarIcon1->OnClick = [this] { Guard([this] { N17Click(); }); };
    DiskScan1.OnFileFound = [this](TObject* sender, const std::string& fileName) {
        DiskScan1FileFound(sender, fileName);
    };
    DiskScan1.OnDirFound = [this](TObject* sender, const std::string& directory) {
        DiskScan1DirFound(sender, directory);
    };
    DiskScan1.ProcessMessages = [this] { LetMessagesRun(); };
}

TRuleEdits TForm1::RuleEdits() const {
    return MakeRuleEdits(ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6,
                         ui->Edit7, ui->Edit8, ui->Edit9, ui->Edit10, ui->Edit11, ui->Edit12);
}

void TForm1::FormCreate() {
    Guard([this] {
        FileLines = std::make_unique<TStringList>();
        FApplication.SetHintColour(kHintColour);
        FApplication.SetMainWindow(this);
        FApplication.OnMinimize = [this] { Guard([this] { N18Click(); }); };
        TEditRuleFields fields(RuleEdits(), TCodePage::FromLocale());
        LoadSettings(fields);
    });
}

void TForm1::FormDestroy() {
    FileLines.reset();
    const TEditRuleFields fields(RuleEdits(), TCodePage::FromLocale());
    SaveSettings(fields);
}

bool TForm1::FormCloseQuery() {
    return FDialogs.Confirm(this, QString::fromUtf8(kExitQuestion)) != TConfirmAnswer::No;
}

bool TForm1::AskToExit() {
    const QScopedValueRollback<bool> open(FExitQuestionOpen, true);
    // A signal that came while the question was open has answered it.
    return FormCloseQuery() || FCloseConfirmed;
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->ignore();
    Guard([this, event] {
        // The session's end closes the window from inside the program; a close from the
        // window system (the close box, Alt+F4) is the user's own.
        const bool sessionEnds = FSessionEnding && !event->spontaneous();
        if (!FCloseConfirmed && !sessionEnds && !AskToExit()) {
            return;
        }
        FCloseConfirmed = true;
        if (FBatchRunning) {
            // The walk stops at the next directory; the close follows when it has unwound.
            FStopRequested = true;
            return;
        }
        event->accept();
        QCoreApplication::quit();
    });
}

void TForm1::InterruptionReceived() {
    Guard([this] {
        FCloseConfirmed = true;
        if (FExitQuestionOpen) {
            // A close that asked goes on as confirmed once its question has gone; the close
            // queued here ends the program where the session's end asked instead.
            FDialogs.CloseConfirms();
            QTimer::singleShot(0, this, [this] { Guard([this] { close(); }); });
            return;
        }
        if (FBatchRunning) {
            FStopRequested = true; // the close follows when the walk has unwound
            return;
        }
        close();
    });
}

void TForm1::CommitDataRequest(QSessionManager& manager) {
    Guard([this, &manager] {
        // Asking needs the session manager's leave, which allowsInteraction() requests.
        const bool mayAsk = !FCloseConfirmed && !FSessionEnding && manager.allowsInteraction();
        const bool ends = SessionEnds(mayAsk);
        if (mayAsk) {
            manager.release();
        }
        if (!ends) {
            manager.cancel();
        }
    });
}

bool TForm1::SessionEnds(bool mayAsk) {
    if (!FCloseConfirmed && !FSessionEnding) {
        if (mayAsk && !AskToExit()) {
            return false;
        }
        // Answered once: the close that the end of the session brings asks nothing more. No
        // message tells the program that the session goes on after all; the user coming back
        // to it does.
        FSessionEnding = true;
        FUserInput->Arm([this] { FSessionEnding = false; });
        // Whatever the session manager does next, the rules are kept.
        const TEditRuleFields fields(RuleEdits(), TCodePage::FromLocale());
        SaveSettings(fields);
    }
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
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
    return QWidget::eventFilter(watched, event);
}
