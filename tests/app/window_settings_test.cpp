// The main window and its settings file across restarts, with real files: defaults, marks, placement,
// a corrupt file, the update check's entries, and the real program closed by SIGTERM.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <signal.h>

#include "app/main_menu.h"
#include "app/web_update.h"
#include "child_process.h"
#include "game/game.h"
#include "platform/application_version.h"
#include "run_program.h"
#include "settings/settings_file.h"
#include "update_site.h"
#include "window_fixture.h"

namespace velmora::app {
namespace {

using test::Within;

// Whether the process has a handler for `signal_number`: a signal sent before it has one ends the process.
bool CatchesSignal(pid_t pid, int signal_number) {
  // The process's Linux status file lists the signals it catches; if it cannot be opened, for
  // example after the process has ended, the answer is false.
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) {
    return false;
  }
  // A file of /proc tells no size, so it is read whole rather than up to its end.
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("SigCgt:")) {
      bool ok = false;
      // mid(7) drops the seven characters of "SigCgt:" and parses the rest as a hexadecimal mask
      // in which bit n-1 stands for signal n, so SIGTERM, 15 on Linux, is bit 14 (0x4000).
      const qulonglong caught = line.mid(7).trimmed().toULongLong(&ok, 16);
      return ok && (caught >> (signal_number - 1) & 1U) != 0;
    }
  }
  // A status file without a SigCgt line counts as catching nothing.
  return false;
}

class WindowSettingsTest : public test::WindowTest {
 protected:
  // Each call reloads the file into saved_, so a node returned by an earlier call is not valid
  // after the next one; a failed load records a failure and returns an empty node, whose text
  // reads as "".
  pugi::xml_node Stored(const char* name) {
    saved_.reset();
    EXPECT_TRUE(saved_.load_file(SettingsPath().toStdString().c_str())) << SettingsPath().toStdString();
    return saved_.child("Configuration").child("Velmora").child(name);
  }
  void WriteFile(const QByteArray& text) {
    // The settings folder may not exist yet before a first start, so it is created before the file
    // is written.
    QDir().mkpath(QFileInfo(SettingsPath()).absolutePath());
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // xmllint with --noout prints nothing and exits with status 0 only when the file is well-formed
  // XML.
  bool XmllintAccepts() {
    return velmora::test::RunProgram({"/usr/bin/xmllint", "--noout", SettingsPath().toStdString()}).status ==
           0;
  }
  // Rounded to a whole number because PixelsPerInch is stored and compared as an integer.
  static int ScreenPixelsPerInch() {
    return static_cast<int>(std::lround(QApplication::primaryScreen()->logicalDotsPerInch()));
  }

  // Holds the last parsed file; every node handed out by Stored or web_update points into it.
  pugi::xml_document saved_;
};

TEST_F(WindowSettingsTest, AFirstStartHasTheDefaultsAndClosingWritesEveryMark) {
  // No file exists, so every mark and network value must come from the window's own defaults.
  ASSERT_FALSE(QFile::exists(SettingsPath()));
  auto window = Open();
  TMainMenu& menu = window->Menu();
  for (QAction* item : {menu.N500ms1, menu.Mtrique1, menu.Standalone1, menu.HTMLfile1, menu.DisplayLaps1,
                        menu.PlayerGridontheleft1, menu.ShowPlayerGrid1, menu.ShowWeatherPanel1, menu.Active1,
                        menu.Realase1, menu.N0day1}) {
    EXPECT_TRUE(item->isChecked()) << item->objectName().toStdString();
  }
  EXPECT_EQ(window->Game().FNetwork.FIP, "192.168.1.2");
  EXPECT_EQ(window->Game().FNetwork.FPort, 6000U);
  const QPoint place = window->frameGeometry().topLeft();
  const QPoint maximised = window->screen()->availableGeometry().topLeft();
  window->close();

  // Each stored mark is written as "-1" when checked and "0" when not, under the action's object
  // name plus "_Checked".
  int marks = 0;
  for (const QAction* item : menu.StoredMarks()) {
    const std::string name = item->objectName().toStdString() + "_Checked";
    const pugi::xml_node mark = Stored(name.c_str());
    ASSERT_TRUE(mark) << name;
    EXPECT_STREQ(mark.text().get(), item->isChecked() ? "-1" : "0") << name;
    ++marks;
  }
  // Pins the number of stored marks, so a mark added to or dropped from StoredMarks shows up here.
  EXPECT_EQ(marks, 27);
  EXPECT_STREQ(Stored("IP").text().get(), "192.168.1.2");
  EXPECT_STREQ(Stored("Port").text().get(), "6000");
  EXPECT_STREQ(Stored("FormVersion").text().get(), "0");
  EXPECT_EQ(Stored("PixelsPerInch").text().as_int(), ScreenPixelsPerInch());
  // MinMaxPos holds the frame's top-left corner followed by the top-left corner of the screen's
  // available area, for example "10,20,0,0".
  EXPECT_EQ(std::string(Stored("MinMaxPos").text().get()), QStringLiteral("%1,%2,%3,%4")
                                                               .arg(place.x())
                                                               .arg(place.y())
                                                               .arg(maximised.x())
                                                               .arg(maximised.y())
                                                               .toStdString());
  EXPECT_TRUE(XmllintAccepts());
}

TEST_F(WindowSettingsTest, ImperialAndTheLayoutSurviveARestart) {
  {
    auto window = Open();
    window->Menu().Imprial1->trigger();
    window->Menu().N1000ms1->trigger();
    window->Menu().ShowWeatherPanel1->trigger();
    window->close();
  }
  // Metric and imperial are exclusive, so choosing imperial stores metric as unchecked.
  EXPECT_STREQ(Stored("Mtrique1_Checked").text().get(), "0");
  EXPECT_STREQ(Stored("Imprial1_Checked").text().get(), "-1");

  auto window = Open();
  EXPECT_TRUE(window->Menu().Imprial1->isChecked());
  EXPECT_FALSE(window->Menu().Mtrique1->isChecked());
  // Init runs only once the window is active, so the restored marks can then be checked in the
  // game and in the data timer.
  ASSERT_TRUE(Within(2000, [&] { return window->isActiveWindow(); }));
  window->Init();
  EXPECT_FALSE(window->Game().FMetrique);
  EXPECT_EQ(window->DataInterval(), 1000);
  EXPECT_EQ(window->centralWidget()->width(), 794);
}

TEST_F(WindowSettingsTest, AnEditedNormPosMovesTheWindowAndKeepsItsSize) {
  QSize size;
  {
    auto window = Open();
    size = window->frameGeometry().size();
    window->close();
  }
  for (const bool same_screen : {true, false}) {
    // In the second pass the file claims a density 24 pixels per inch away from this screen, so
    // NormPos is ignored while the saved size still holds.
    const int ppi = ScreenPixelsPerInch() + (same_screen ? 0 : 24);
    // A minimal file holding only FormVersion, PixelsPerInch and NormPos; every other entry falls
    // back to its default.
    WriteFile(
        "<?xml version=\"1.0\"?><Configuration><Velmora><FormVersion>0</FormVersion>"
        "<PixelsPerInch>" +
        QByteArray::number(ppi) + "</PixelsPerInch><NormPos>100,50,0,0</NormPos></Velmora></Configuration>");
    auto window = Open();
    if (same_screen) {
      EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(100, 50));
    } else {
      EXPECT_NE(window->frameGeometry().topLeft(), QPoint(100, 50));  // saved on another screen: ignored
    }
    EXPECT_EQ(window->frameGeometry().size(), size);
  }
}

TEST_F(WindowSettingsTest, ACorruptFileIsKeptAsideAndTheWindowStartsWithTheDefaults) {
  // The unterminated XML fails to parse, so the imperial mark in it must not be applied.
  WriteFile("<Configuration><Velmora><Imprial1_Checked>-1</Imprial1_Checked>");
  testing::internal::CaptureStderr();
  auto window = Open();
  const std::string warning = testing::internal::GetCapturedStderr();
  // The warning on stderr names the file that was kept aside.
  EXPECT_NE(warning.find("Velmora.xml.corrupt"), std::string::npos) << warning;
  EXPECT_TRUE(window->Menu().Mtrique1->isChecked());
  EXPECT_TRUE(QFile::exists(SettingsPath() + ".corrupt"));
  window->close();
  // Closing writes a fresh, well-formed file in the original place, with metric checked by
  // default.
  EXPECT_TRUE(XmllintAccepts());
  EXPECT_STREQ(Stored("Mtrique1_Checked").text().get(), "-1");
}

// Sets an environment variable for as long as it lives.
class ScopedVariable final {
 public:
  // had_ is read before qputenv, so the destructor can tell an unset variable from one set to an
  // empty value.
  ScopedVariable(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
    qputenv(name, value);
  }
  // Puts back the earlier value, or removes the variable if there was none.
  ~ScopedVariable() {
    if (had_) {
      qputenv(name_, previous_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  bool had_;
  QByteArray previous_;
};

TEST_F(WindowSettingsTest, TheUpdateEntriesShareTheFileSurviveARestartAndKeepNoLocationAfterClose) {
  // Both XDG folders point inside the temporary folder, so the move of update files happens there
  // and nowhere else.
  const ScopedVariable data("XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toUtf8());
  const ScopedVariable config("XDG_CONFIG_HOME", folder_.filePath(QStringLiteral("config")).toUtf8());
  // An installer that an earlier version downloaded into the local data folder.
  const QString old_installer = folder_.filePath(QStringLiteral("data/Velmora/Update/VelmoraLast.exe"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(old_installer).path()));
  {
    QFile file(old_installer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("an earlier download");
  }
  velmora::test::UpdateSite site;
  // The site offers only the running version, so a check finds nothing newer and shows no dialog.
  site.AddRelease(platform::ApplicationVersion(), update::TReleaseType::rtProduction, "the running release");
  site.Publish();
  const ScopedVariable location("VELMORA_UPDATE_URL", site.Url().toUtf8());
  // Reloads the file like Stored, but returns the WebUpdate section that sits beside the Velmora
  // section.
  auto web_update = [this] {
    EXPECT_TRUE(saved_.load_file(SettingsPath().toStdString().c_str()));
    return saved_.child("Configuration").child("WebUpdate");
  };
  {
    auto window = Open();
    const TUpdateMenuItems& items = window->WebUpdate().Items();
    items.Beta1->trigger();
    items.N7day1->trigger();
    items.CheckUpdateNow1->trigger();  // nothing newer: no dialog
    // A check fetches the version file first and its signature second, each within two seconds.
    EXPECT_EQ(site.Server().NextRequest(2000), "/VelmoraVersion.xml");
    EXPECT_EQ(site.Server().NextRequest(2000), "/VelmoraVersion.xml.sig");
    // The download location is in the file while the window is open; after close it is cleared, as
    // the checks below show.
    EXPECT_STREQ(
        web_update().child("LocationHTTP").child("VersionInfoLocationPaths").child("Path0").text().get(),
        site.Url().toUtf8().constData());
    window->close();
  }
  const pugi::xml_node stored = web_update();
  EXPECT_STREQ(stored.child("AllowedReleaseType").text().get(), "Beta");
  EXPECT_STREQ(stored.child("CheckFrequency").text().get(), "7");
  EXPECT_STREQ(stored.child("LocalDirectory").text().get(),
               folder_.filePath(QStringLiteral("config/Velmora/Update")).toUtf8().constData());
  // The update files live beside the settings now; what was in the old place moved there once.
  EXPECT_FALSE(QFile::exists(old_installer));
  EXPECT_TRUE(QFile::exists(folder_.filePath(QStringLiteral("config/Velmora/Update/VelmoraLast.exe"))));
  // Kept so the second start can show that LastCheck did not change, meaning no check reached the
  // web.
  const std::string last_check = stored.child("LastCheck").text().get();
  EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(last_check), Qt::ISODateWithMs).isValid());
  EXPECT_FALSE(stored.child("LocationHTTP").child("VersionInfoLocationPaths").first_child());
  EXPECT_STREQ(stored.child("LocationHTTP").child("VersionInfoFileName").text().get(), "");
  EXPECT_STREQ(Stored("Beta1_Checked").text().get(), "-1");
  EXPECT_TRUE(XmllintAccepts());

  // The next start remembers the last check: with "7 days" a check now does not go to the web.
  auto window = Open();
  EXPECT_TRUE(window->WebUpdate().Items().Beta1->isChecked());
  EXPECT_TRUE(window->WebUpdate().Items().N7day1->isChecked());
  window->WebUpdate().Items().CheckUpdateNow1->trigger();
  // An empty answer after 300 ms means no request arrived.
  EXPECT_EQ(site.Server().NextRequest(300), "");
  window->close();
  EXPECT_EQ(std::string(web_update().child("LastCheck").text().get()), last_check);
}

TEST_F(WindowSettingsTest, TheProgramClosesOnSigtermAndWritesItsSettingsToTheFileItWasGiven) {
  // The file uses True and False instead of -1 and 0, has no XML declaration, and has a foreign
  // section; the rewritten file must use -1 and 0 and keep that section.
  WriteFile(
      "<Configuration><Velmora><Port>6123</Port><Imprial1_Checked>True</Imprial1_Checked>"
      "<Mtrique1_Checked>False</Mtrique1_Checked></Velmora><Elsewhere><Kept>x</Kept></Elsewhere>"
      "</Configuration>");
  // Each signal starts a fresh program on the same file, so the SIGINT pass reads what the SIGTERM
  // pass wrote.
  for (const int signal_number : {SIGTERM, SIGINT}) {
    velmora::test::ChildProcess program(
        {VELMORA_PROGRAM_PATH, "--no-splash", "--settings", SettingsPath().toStdString()});
    // Its settings are read before it takes the signals, and a loaded machine may take a while to get there.
    ASSERT_TRUE(Within(30000, [&] { return CatchesSignal(program.Pid(), signal_number); }));
    ::kill(program.Pid(), signal_number);
    // A status of 0 means the signal led to a normal exit that saved the settings, rather than
    // ending the process.
    EXPECT_EQ(program.CloseAndWait(), 0);
    EXPECT_STREQ(Stored("Port").text().get(), "6123");
    EXPECT_STREQ(Stored("Imprial1_Checked").text().get(), "-1");
    EXPECT_STREQ(Stored("Mtrique1_Checked").text().get(), "0");
    EXPECT_STREQ(saved_.child("Configuration").child("Elsewhere").child("Kept").text().get(), "x");
    EXPECT_TRUE(XmllintAccepts());
  }
}

}  // namespace
}  // namespace velmora::app
