// The dashboard on a desktop with a window manager, as a racer uses it: switching to the simulator and
// back, and opening and closing the About box, must leave the race on screen alone.
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QThread>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "app/about_box.h"
#include "app/main_menu.h"
#include "four_laps.h"
#include "game/game.h"
#include "window_fixture.h"

namespace velmora::app {
namespace {

// Passes every status on to the label and keeps a copy, so that a status up for a moment is seen too.
class StatusLog final : public TextTarget {
 public:
  explicit StatusLog(TextTarget* label) : label_(label) {}
  void SetText(std::string_view text) override {
    texts.emplace_back(text);
    label_->SetText(text);
  }
  std::vector<std::string> texts;

 private:
  TextTarget* label_;
};

// Asks the window manager to activate `window`, as a task bar or a click does.
void ActivateThroughManager(std::uint32_t window) {
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(x), 0);
  const char name[] = "_NET_ACTIVE_WINDOW";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name), nullptr);
  ASSERT_NE(atom, nullptr);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom->atom;
  message.data.data32[0] = 2;  // from a pager: the request of the person at the desk, never refused
  message.data.data32[1] = XCB_CURRENT_TIME;
  free(atom);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(x);
  xcb_disconnect(x);
}

class ActivationTest : public test::WindowTest {
 protected:
  static bool Within8s(const std::function<bool()>& done) { return test::Within(8000, done); }
  // Lets the detection timer tick twice: a re-attach would have happened by then.
  static void TwoDetectionTicks() {
    test::Within(2500, [] { return false; });
  }
};

TEST_F(ActivationTest, ComingBackToTheDashboardKeepsTheRunningLapAndItsAverages) {
  test::RunningSim sim;
  for (const char* command : {"pause", "set FInCokpit 1", "set FFuel 45"}) {
    ASSERT_EQ(sim.Ask(command), "ok") << command;
  }
  const std::unique_ptr<TForm1> opened = Open();
  TForm1& window = *opened;
  ASSERT_TRUE(Within8s([&] { return window.isActiveWindow(); }));
  auto* label = Find<QLabel>(window, "lbl_application");
  ASSERT_TRUE(Within8s([&] { return label->text() == "Race 07"; })) << label->text().toStdString();
  TextTarget* const shown = window.Link().lbl_application;
  StatusLog status(shown);
  window.Link().lbl_application = &status;

  const QAbstractItemModel& grid = *Find<QTableView>(window, "grd_time")->model();
  test::DriveFourLaps(sim, grid);
  TGame& game = window.Game();
  const double average = game.FMoyenneFuel.FValue;
  ASSERT_GT(average, 0.0);

  // To the simulator, and back to the dashboard.
  const platform::FoundWindow simulator =
      platform::CreateWindowFinder()->FindFirstWindow(GameTitles, GameWindowClasses);
  ASSERT_NE(simulator.handle, 0U);
  ActivateThroughManager(simulator.handle);
  ASSERT_TRUE(Within8s([&] { return !window.isActiveWindow(); }));
  ActivateThroughManager(static_cast<std::uint32_t>(window.winId()));
  ASSERT_TRUE(Within8s([&] { return window.isActiveWindow(); }));
  TwoDetectionTicks();

  // The About box, a window of the dashboard's own, opened and closed.
  window.Menu().About1->trigger();
  ASSERT_TRUE(Within8s([&] { return window.AboutBox().isActiveWindow(); }));
  window.AboutBox().close();
  ASSERT_TRUE(Within8s([&] { return window.isActiveWindow(); }));
  TwoDetectionTicks();

  for (const std::string& text : status.texts) {
    EXPECT_EQ(text, "Race 07");
  }
  EXPECT_EQ(game.FMoyenneFuel.FValue, average);
  // The lap under way when the racer looked away still gets its fuel and top speed once it ends. Each
  // step is seen on the grid before the car moves on, as the racer's laps were.
  ASSERT_EQ(sim.Ask("set FVitesse 58"), "ok");
  for (const auto& [command, column] :
       {std::pair{"sector 1 31", test::kInt1}, std::pair{"sector 2 62", test::kInt2}}) {
    ASSERT_EQ(sim.Ask(command), "ok") << command;
    ASSERT_TRUE(Within8s([&] {
      const QString cell = test::CellText(grid, 4, column);
      return !cell.isEmpty() && cell != "--:--.---";
    })) << command;
  }
  ASSERT_EQ(sim.Ask("set FFuel 29.6"), "ok");
  ASSERT_EQ(sim.Ask("line 95"), "ok");
  ASSERT_TRUE(Within8s([&] { return test::CellText(grid, 4, test::kFinal) == "1:35.000"; }))
      << test::CellText(grid, 4, test::kFinal).toStdString();
  EXPECT_TRUE(Within8s([&] { return test::CellText(grid, 4, test::kFuel) == "2.60"; }))
      << test::CellText(grid, 4, test::kFuel).toStdString();
  EXPECT_FALSE(test::CellText(grid, 4, test::kMaximum).isEmpty());
  window.Link().lbl_application = shown;
}

}  // namespace
}  // namespace velmora::app
