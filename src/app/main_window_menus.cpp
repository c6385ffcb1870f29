// What the main window's menu items do, and Init, which re-applies their marks.
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include "app/about_box.h"
#include "app/dashboard_panel.h"
#include "app/debug_window.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/network_shell.h"
#include "app/proportional_scaler.h"
#include "app/web_update.h"
#include "app/window_layout.h"
#include "game/game.h"

namespace velmora::app {

// Each menu item is wired to a handler that re-reads every relevant mark, not just its own. For
// example, any of the five layout items calls ApplyLayout, which builds the whole column choice
// from all the checked states.
void TForm1::ConnectMenu() {
  TMainMenu& m = *menu_;
  // Quitting goes through close(), so closeEvent runs with attended_close_ still true and the
  // settings are saved as with the close box.
  connect(m.Quitter1, &QAction::triggered, this, &QWidget::close);

  for (QAction* item : {m.PlayerGridontheleft1, m.Playergridontheright1, m.ShowPlayerGrid1,
                        m.ShowWeatherPanel1, m.SwapWeatherPlayerGrid1}) {
    connect(item, &QAction::triggered, this, [this] { ApplyLayout(); });
  }
  // Each rate item calls ApplyScanInterval, which works out the interval from whichever rate mark
  // is checked rather than from the item that was clicked.
  for (QAction* item : {m.N50ms1, m.N100ms1, m.N250ms1, m.N500ms1, m.N1000ms1}) {
    connect(item, &QAction::triggered, this, [this] { ApplyScanInterval(); });
  }
  connect(m.Mtrique1, &QAction::triggered, this, [this] { FGame->FMetrique = true; });
  connect(m.Imprial1, &QAction::triggered, this, [this] { FGame->FMetrique = false; });
  connect(m.DisplayLaps1, &QAction::triggered, this, [this] { DisplayLaps(); });
  connect(m.DisplaySector1, &QAction::triggered, this, [this] { DisplaySector(); });
  connect(m.Standalone1, &QAction::triggered, this, [this] { SetRole(TNetworkType::ntStandalone); });
  connect(m.Server1, &QAction::triggered, this, [this] { SetRole(TNetworkType::ntServer); });
  connect(m.Client1, &QAction::triggered, this, [this] { SetRole(TNetworkType::ntClient); });
  connect(m.Setting1, &QAction::triggered, this, [this] { network_->OpenSetting(); });
  // Connected to toggled rather than triggered, so the debug window also follows the mark when
  // code calls setChecked on it.
  connect(m.DisplayForm1, &QAction::toggled, this, [this](bool shown) { ShowDebugForm(shown); });
  // Shown through ShowModalChild, so closing the about box hands the focus back and runs Init.
  connect(m.About1, &QAction::triggered, this, [this] { ShowModalChild(*AboutBox_); });
}

// Puts the dashboard back to "no game" and unlit lamps until the link reports otherwise, then
// applies each mark in turn; the layout comes last, after the lap grid columns are chosen.
void TForm1::Init() {
  link_->ShowNoGameUntilToldOtherwise();
  Panel6->ResetLamps();
  FGame->FMetrique = menu_->Mtrique1->isChecked();
  ApplyScanInterval();
  web_update_->ApplyMarks();
  ApplyRole();
  if (menu_->DisplaySector1->isChecked()) {
    DisplaySector();
  } else {
    DisplayLaps();
  }
  ApplyLayout();
}

// Falls back to 50 ms when none of the other four marks is checked, and 1000 is tested first if
// several are. With N250ms1 checked, for example, both TimerData (which DataInterval reads) and
// the network shell get 250.
void TForm1::ApplyScanInterval() {
  const TMainMenu& m = *menu_;
  int interval = 50;
  if (m.N1000ms1->isChecked()) {
    interval = 1000;
  } else if (m.N100ms1->isChecked()) {
    interval = 100;
  } else if (m.N250ms1->isChecked()) {
    interval = 250;
  } else if (m.N500ms1->isChecked()) {
    interval = 500;
  }
  TimerData.setInterval(interval);
  network_->SetDataInterval(interval);
}

void TForm1::ApplyRole() {
  if (menu_->Standalone1->isChecked()) {
    SetRole(TNetworkType::ntStandalone);
  } else if (menu_->Server1->isChecked()) {
    SetRole(TNetworkType::ntServer);
  } else {
    SetRole(TNetworkType::ntClient);
  }
}

// Returning when the role is already in force means an Init on each activation leaves a running
// server or client untouched.
void TForm1::SetRole(TNetworkType role) {
  if (FGame->FNetwork.NetworkType() == role) {
    return;
  }
  network_->SwitchRole(role);
}

void TForm1::ApplyLayout() {
  const TMainMenu& m = *menu_;
  const TColumnChoice choice{m.PlayerGridontheleft1->isChecked(), m.ShowPlayerGrid1->isChecked(),
                             m.ShowWeatherPanel1->isChecked(), m.SwapWeatherPlayerGrid1->isChecked()};
  link_->ShowPlayerGrid1 = choice.show_grid;
  const int width = LayOutPanels(*Panel1, *scaler_, choice);
  if (isMaximized() || isFullScreen()) {
    // The window may grow; its client area then scales the design. The fixed size kept it from growing
    // when it was maximised, so it takes the screen now.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Asks the platform to maximise again only when the frame does not already cover the screen's
    // available area.
    if (isMaximized() && windowHandle() != nullptr && screen() != nullptr &&
        frameGeometry().size() != screen()->availableSize()) {
      windowHandle()->showMaximized();
    }
    Rescale();
  } else {
    // A fixed border: the client area is exactly the design's size.
    setFixedSize(width, kDesignClientHeight + menuBar()->sizeHint().height());
    client_area_->resize(width, kDesignClientHeight);
    Rescale();
  }
}

void TForm1::Rescale() {
  const QRect design = scaler_->DesignGeometry(*Panel1);
  // Skips the scaling while either side is empty, which would otherwise divide by zero or give a
  // zero factor.
  if (design.width() <= 0 || client_area_->width() <= 0 || client_area_->height() <= 0) {
    return;
  }
  // The smaller of the two ratios keeps the design's proportions: with a 1000×600 design in a
  // 1500×600 client area, the factor is min(1.5, 1.0) = 1.0.
  const double factor = std::min(static_cast<double>(client_area_->width()) / design.width(),
                                 static_cast<double>(client_area_->height()) / design.height());
  scaler_->ScaleTo(TProportionalScaler::TruncatedRatio(factor), factor);
  update();
}

void TForm1::ShowDebugForm(bool shown) {
  if (!shown) {
    Form2->hide();
    return;
  }
  const QRect frame = frameGeometry();
  // Docks the debug window just right of the frame, level with its top, 200 pixels wide and as
  // tall as the frame.
  Form2->move(frame.right() + 1, frame.top());
  Form2->resize(200, frame.height());
  Form2->show();
}

}  // namespace velmora::app
