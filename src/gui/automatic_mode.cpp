#include "automatic_mode.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSessionManager>
#include <QTimer>

#include "admin_password_dialog.h"
#include "data/data_module.h"
#include "run/export_request.h"
#include "run/febrafar_catchup.h"
#include "run/run_checks.h"
#include "run/user_interaction.h"
#include "gui_interaction.h"
#include "qt_text.h"
#include "settings/settings_files.h"

namespace kel::gui {

namespace {

constexpr int kHourMs = 3600000;
constexpr int kHideAfterMs = 10;

// A sheet with an arrow going up: the program sends files. Drawn here so
// the icon exists on desktops without an icon theme.
QIcon TrayPicture() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 64, 128), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5, 2, 22, 28), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 64));
    const QPointF arrow[] = {{16, 7}, {24, 16}, {19, 16}, {19, 25}, {13, 25}, {13, 16}, {8, 16}};
    p.drawPolygon(arrow, 7);
    return QIcon(picture);
}

}  // namespace

AutomaticMode::AutomaticMode(DataModule& dm, GuiInteraction& interaction, QObject* parent)
    : QObject(parent), dm_(dm), interaction_(interaction) {
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(kHourMs);
    Minimizar = new QTimer(this);
    Minimizar->setObjectName("Minimizar");
    Minimizar->setInterval(kHideAfterMs);
    PopupMenu = new QMenu;
    PopupMenu->setObjectName("PopupMenu");
    Abrir1 = PopupMenu->addAction(ui("Abrir"));
    Abrir1->setObjectName("Abrir1");
    Minimizar1 = PopupMenu->addAction(ui("Minimizar"));
    Minimizar1->setObjectName("Minimizar1");
    Tray = new QSystemTrayIcon(TrayPicture(), this);
    Tray->setObjectName("Tray");
    Tray->setContextMenu(PopupMenu);

    connect(Timer, &QTimer::timeout, this, &AutomaticMode::TimerTimer);
    connect(Minimizar, &QTimer::timeout, this, &AutomaticMode::MinimizarTimer);
    connect(Abrir1, &QAction::triggered, this, &AutomaticMode::Abrir1Click);
    connect(Minimizar1, &QAction::triggered, this, &AutomaticMode::Minimizar1Click);
    connect(Tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) Abrir1Click();
    });
}

// The menu has no parent widget (it pops up from the notification area).
AutomaticMode::~AutomaticMode() { delete PopupMenu; }

AutomaticModeHooks AutomaticMode::hooks() {
    return {[this] { Minimizar->start(); }, [this] { return confirmClose(); }};
}

void AutomaticMode::attach(TFMain& window) {
    window_ = &window;
    Timer->start();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
            // Without leave to talk to the user nothing can be asked: the
            // settings are saved and the session goes on ending.
            if (!session.allowsInteraction()) {
                try {
                    if (window_) window_->SyncSettings(false);
                } catch (const std::exception&) {
                    // Nobody is there to read why.
                }
                return;
            }
            const bool ends = sessionEnding();
            session.release();
            if (!ends) session.cancel();
        });
    }
}

void AutomaticMode::TimerTimer() {
    // A run started with OK lets the window handle events, this timer's
    // included: a check now would start a Close-Up run inside that run, on
    // the same queries. The next hour tries again.
    if (!window_ || window_->isRunning() || checking_) return;
    checking_ = true;
    // A question about the destination may wait for hours; no second check
    // starts behind it.
    if (!window_->PrepareDestination()) {
        checking_ = false;
        return;
    }
    Timer->stop();
    try {
        catchUp();
    } catch (const std::exception& e) {
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
    } catch (...) {
        ShowAlert(dm_.ui, "Erro inesperado.", AlertKind::Error, InputCheckCaption());
    }
    // However the check ended, the next one comes an hour from now.
    if (window_) {
        window_->setRunning(false);
        window_->EnableRunButtons(true);
    }
    checking_ = false;
    Timer->start();
}

void AutomaticMode::catchUp() {
    const bool closeUp = window_->layoutIndex() == kLayoutCloseUp;
    const bool send = window_->SendToFebrafar;
    if (!closeUp || !send) return;
    const DateTime day = today();
    if (!FebrafarWeekPending(dm_.appFolder(), day)) return;
    // Days may have passed since the last statement; a server that stays
    // away has had its message, and the next check tries again.
    if (!dm_.reopenDroppedSessions()) return;
    RunFebrafarCatchUp(
        dm_, closeUp, send, day, [this](const DateTime& first, const DateTime& last) { fillWeek(first, last); },
        [this] { endWeek(); });
}

void AutomaticMode::fillWeek(const DateTime& first, const DateTime& last) {
    window_->setPeriod(first, last);
    // A week's run is guarded as one started with OK: no second run, no
    // closing under it.
    window_->setRunning(true);
    window_->EnableRunButtons(false);
    window_->FillExportRequest(true);
}

void AutomaticMode::endWeek() {
    window_->FillExportRequest(false);
    interaction_.resetMainProgress(0);
    try {
        window_->SyncSettings(false);
    } catch (const std::exception& e) {
        // The week was sent: its date must still move on.
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
    }
    window_->EnableRunButtons(true);
    window_->setRunning(false);
    interaction_.flush();
}

void AutomaticMode::MinimizarTimer() {
    Minimizar->stop();
    if (!window_) return;
    // Without a notification area a hidden window could never be got back.
    if (!trayAvailable()) {
        window_->showMinimized();
        return;
    }
    Tray->setToolTip(toQt(LoadMainWindowSettings(dm_.appFolder(), dm_.request.codFisica).trayHint()));
    Tray->show();
    window_->hide();
}

void AutomaticMode::Abrir1Click() {
    if (!window_ || (window_->isVisible() && !window_->isMinimized())) return;
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

void AutomaticMode::Minimizar1Click() {
    if (window_ && window_->isVisible()) window_->hide();
}

bool AutomaticMode::confirmClose() {
    return AskAdminPassword(dm_.ui, dm_.systemSettings().adminPasswordPrefix, today(), window_.data());
}

bool AutomaticMode::sessionEnding() { return !window_ || window_->close(); }

}  // namespace kel::gui
