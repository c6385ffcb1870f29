// The Windows dashboard, built for Windows and run under Wine: it attaches the Windows stand-in through the
// Win32 calls and fills its lap grid, keeps its settings in the roaming application-data folder, mirrors
// a server of the Linux build (started by windows/dashboard_mirrors_linux_serve.sh, which names its port in
// VELMORA_MIRROR_PORT), and starts the installer its update check downloaded and verified from a release
// folder that windows/update_starts_installer.sh serves.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "app/display_widgets.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/web_update.h"
#include "four_laps.h"
#include "modal_answers.h"
#include "platform/window_finder.h"
#include "running_sim.h"
#include "settings/settings_file.h"
#include "window_fixture.h"

namespace velmora::app {
namespace {

class WindowsDashboardTest : public test::WindowTest {
 protected:
  std::unique_ptr<TForm1> OpenWith(const QString& settings_path) {
    TWindowOptions options;
    options.settings_path = settings_path;
    auto window = std::make_unique<TForm1>(platform::CreateWindowFinder(), options);
    window->RestorePlacementAndMarks();
    window->show();
    window->activateWindow();
    return window;
  }
};

TEST_F(WindowsDashboardTest, AttachesTheWindowsStandInAndFillsTheLapGrid) {
  test::RunningSim sim;
  for (const char* command :
       {"pause", "session 3 1800 -1", "set FInCokpit 1", "set FFuel 40", "set FVitesse 45", "set FEau 371.45",
        "set FPneuAvantGauche.FTempExterieure 358.35", "set FPneuAvantGauche.FTempMilieu 371.25",
        "set FPneuAvantGauche.FTempInterieure 380.25"}) {
    ASSERT_EQ(sim.Ask(command), "ok") << command;
  }
  const std::unique_ptr<TForm1> window = Open();
  auto* status = Find<QLabel>(*window, "lbl_application");
  ASSERT_TRUE(test::Within(20000, [&] { return status->text() == "Race 07"; }))
      << status->text().toStdString();

  // Water in degrees, and the front left tyre's three treads, each coloured by its band (none of them
  // the text the window starts with).
  struct Shown {
    const char* panel;
    const char* text;
  };
  const Shown shown[] = {{"pnl_eau", "98"},
                         {"pnl_PneuGaucheAvantExt", "85"},
                         {"pnl_PneuGaucheAvantMilieu", "98"},
                         {"pnl_PneuGaucheAvantInt", "107"}};
  for (const Shown& expected : shown) {
    SCOPED_TRACE(expected.panel);
    auto* panel = Find<PanelWidget>(*window, expected.panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(test::Within(8000, [&] { return panel->Text() == expected.text; }))
        << panel->Text().toStdString();
  }
  EXPECT_EQ(Find<PanelWidget>(*window, "pnl_PneuGaucheAvantExt")->Color(), (Rgb{0, 255, 128}));
  EXPECT_EQ(Find<PanelWidget>(*window, "pnl_PneuGaucheAvantInt")->Color(), (Rgb{255, 64, 64}));

  auto* view = Find<QTableView>(*window, "grd_time");
  ASSERT_NE(view, nullptr);
  test::DriveFourLaps(sim, *view->model());
  test::ExpectFourLapRows(*view->model());
}

TEST_F(WindowsDashboardTest, SettingsAreWrittenInTheRoamingFolderAndReadAtTheNextStart) {
  const QString roaming = qEnvironmentVariable("APPDATA");
  ASSERT_FALSE(roaming.isEmpty());
  const QString file = QDir(roaming).filePath(QStringLiteral("Velmora/Velmora.xml"));
  // The test prefix's own user; whatever an earlier run left there goes first.
  QFile::remove(file);

  {
    const std::unique_ptr<TForm1> first = OpenWith(QString());
    first->Menu().Imprial1->trigger();
    first->Menu().N50ms1->trigger();
    first->close();
  }
  ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  pugi::xml_document saved;
  ASSERT_TRUE(saved.load_file(file.toStdWString().c_str()));
  const pugi::xml_node stored = saved.child("Configuration").child("Velmora");
  EXPECT_STREQ(stored.child("Imprial1_Checked").text().get(), "-1");
  EXPECT_STREQ(stored.child("Mtrique1_Checked").text().get(), "0");
  EXPECT_STREQ(stored.child("N50ms1_Checked").text().get(), "-1");

  const std::unique_ptr<TForm1> second = OpenWith(QString());
  EXPECT_TRUE(second->Menu().Imprial1->isChecked());
  EXPECT_FALSE(second->Menu().Mtrique1->isChecked());
  EXPECT_TRUE(second->Menu().N50ms1->isChecked());
  second->close();
  QFile::remove(file);
}

TEST_F(WindowsDashboardTest, TheClientMirrorsALinuxServer) {
  const QString port = qEnvironmentVariable("VELMORA_MIRROR_PORT");
  if (port.isEmpty()) {
    GTEST_SKIP() << "VELMORA_MIRROR_PORT names no server of the Linux build";
  }
  const QString settings = folder_.filePath(QStringLiteral("client/Velmora.xml"));
  QDir().mkpath(QFileInfo(settings).absolutePath());
  {
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral("<?xml version=\"1.0\"?><Configuration><Velmora><IP>127.0.0.1</IP><Port>%1</Port>"
                       "<Standalone1_Checked>0</Standalone1_Checked><Client1_Checked>-1</Client1_Checked>"
                       "</Velmora></Configuration>")
            .arg(port)
            .toUtf8());
  }
  const std::unique_ptr<TForm1> window = OpenWith(settings);
  // The values the script set in the Linux stand-in that the server reads.
  struct Shown {
    const char* panel;
    const char* text;
  };
  const Shown shown[] = {{"pnl_eau", "98"}, {"pnl_PneuGaucheAvantMilieu", "98"}};
  for (const Shown& expected : shown) {
    SCOPED_TRACE(expected.panel);
    auto* panel = Find<PanelWidget>(*window, expected.panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(test::Within(20000, [&] { return panel->Text() == expected.text; }))
        << panel->Text().toStdString();
  }
  auto* gear = Find<QLabel>(*window, "lbl_rapport_vitesse");
  EXPECT_TRUE(test::Within(8000, [&] { return gear->text() == "3"; })) << gear->text().toStdString();
  // Quitting closes the connection, and the question that follows is answered with Cancel.
  test::ModalAnswers answers({test::Press(QMessageBox::Cancel)});
  window->close();
  EXPECT_TRUE(test::Within(8000, [&] { return answers.AllGiven(); }));
}

TEST_F(WindowsDashboardTest, TheUpdateCheckStartsTheInstallerItDownloadedAndVerified) {
  const QString url = qEnvironmentVariable("VELMORA_TEST_UPDATE_URL");
  const QString marker = qEnvironmentVariable("VELMORA_TEST_INSTALLER_MARKER");
  if (url.isEmpty() || marker.isEmpty()) {
    GTEST_SKIP() << "VELMORA_TEST_UPDATE_URL names no release folder";
  }
  qputenv("VELMORA_UPDATE_URL", url.toUtf8());
  qputenv("VELMORA_RELEASE_PUBLIC_KEY", qgetenv("VELMORA_TEST_RELEASE_KEY"));
  TSettingsFile settings_file(SettingsPath());
  QWidget window;
  QMenu menu;
  TWebUpdate update(window, update::TWebUpdateStore(settings_file), "0.0.0.1", update::TPlatform::pfWindows);
  update.BuildMenu(menu);
  update.Settings().LocalDirectory = folder_.filePath(QStringLiteral("Update"));
  window.show();

  test::ModalAnswers answers(
      {test::Choose("rb_Production", "Download/Copy and &Install"), test::Press(QMessageBox::Yes)});
  update.RunCheck();
  EXPECT_EQ(
      answers.Seen().value(1),
      QStringLiteral("Velmora: The file download was successful.\r\nDo you want to close and install?"));
  // The installer writes its marker as it starts, then stays a while: the script sees it running.
  EXPECT_TRUE(test::Within(60000, [&] { return QFileInfo(marker).size() > 0; }));
  EXPECT_TRUE(QFileInfo::exists(folder_.filePath(QStringLiteral("Update/VelmoraLast.exe"))));
  qunsetenv("VELMORA_UPDATE_URL");
  qunsetenv("VELMORA_RELEASE_PUBLIC_KEY");
}

}  // namespace
}  // namespace velmora::app
