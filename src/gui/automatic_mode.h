#pragma once
// The unattended FEBRAFAR mode of the main window (Close-Up layout with
// sending to FEBRAFAR on): the hourly check that exports and uploads every
// complete week not sent yet, the notification-area icon the window hides
// in, and the administrator password asked before the window may close.
// It also lets the desktop session's end go through the window's close
// rules.

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>

#include "base/date_time.h"
#include "main_window.h"

class QAction;
class QMenu;
class QTimer;

namespace kel {
class DataModule;
}

namespace kel::gui {

class GuiInteraction;

class AutomaticMode : public QObject {
    Q_OBJECT
public:
    AutomaticMode(DataModule& dm, GuiInteraction& interaction, QObject* parent = nullptr);
    ~AutomaticMode() override;

    // What TFMain is built with; they call into this object, which must
    // outlive the window.
    AutomaticModeHooks hooks();
    // Once the window exists: the hourly timer starts.
    void attach(TFMain& window);

    // The day of the check and of the password's month (tests fix it).
    std::function<DateTime()> today = [] { return DateTime::today(); };
    // Whether the desktop shows notification-area icons (tests fix it).
    std::function<bool()> trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

    QTimer* Timer;       // the hourly check, on from start
    QTimer* Minimizar;   // hides the window 10 ms after a settings load in automatic mode
    QSystemTrayIcon* Tray;
    QMenu* PopupMenu;
    QAction* Abrir1;
    QAction* Minimizar1;

public slots:
    void TimerTimer();
    void MinimizarTimer();
    void Abrir1Click();
    void Minimizar1Click();
    // The desktop session is ending: the window's close rules decide. False
    // keeps the window open (and asks the session not to end).
    bool sessionEnding();

private:
    void catchUp();
    void fillWeek(const DateTime& first, const DateTime& last);
    void endWeek();
    bool confirmClose();

    DataModule& dm_;
    GuiInteraction& interaction_;
    QPointer<TFMain> window_;
    bool checking_ = false;
};

}  // namespace kel::gui
