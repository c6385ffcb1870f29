// The settings file with real files: names, marks, other processes' saves, corrupt files, failed saves,
// and a saving process killed at random moments.
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <signal.h>
#include <sys/wait.h>

#include "child_process.h"
#include "run_program.h"

namespace velmora::app {
namespace {

// Each test gets its own temporary folder, so files from one test never reach another; PathOf
// names a file inside it.
class SettingsFileTest : public ::testing::Test {
 protected:
  QString PathOf(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // Opening write-only truncates any earlier content, so the file holds exactly `text` afterwards.
  void WriteText(const QString& path, const QByteArray& text) const {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // A file that cannot be opened reads as an empty array, the same as an empty file.
  QByteArray ReadText(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
};

// Invalid characters are replaced one for one: a leading digit ("1day") becomes "_day" while a
// later digit ("c9") and '-' stay. The two-byte escape in "caf\xC3\xA9" gives one underscore, so
// replacement goes by character, not by byte. An empty segment still yields "_", so no element is
// left without a name.
TEST(SettingsElementName, EveryCharacterThatCannotNameAnElementBecomesAnUnderscore) {
  const struct {
    const char* segment;
    const char* element;
  } cases[] = {
      {"N50ms1.Checked", "N50ms1_Checked"},
      {"IP", "IP"},
      {"1day", "_day"},
      {"Web Update", "Web_Update"},
      {"a-b_c9", "a-b_c9"},
      {"", "_"},
      {"caf\xC3\xA9", "caf_"},
      {"x:y", "x_y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TSettingsFile::ElementName(c.segment), c.element) << c.segment;
  }
}

// All ten cases go into one file as elements M0 to M9. The expectations show that "True" is
// matched in any case, any nonzero integer is true, and "yes" or empty text is false.
TEST_F(SettingsFileTest, MarksReadInEveryFormTheFileMayHold) {
  const struct {
    const char* text;
    bool checked;
  } cases[] = {{"-1", true},   {"0", false},     {"1", true},      {"7", true},    {"True", true},
               {"tRUE", true}, {"False", false}, {"FALSE", false}, {"yes", false}, {"", false}};
  QByteArray xml = "<Configuration><Velmora>";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    xml += "<M" + QByteArray::number(static_cast<int>(i)) + ">" + cases[i].text + "</M" +
           QByteArray::number(static_cast<int>(i)) + ">";
  }
  WriteText(PathOf("Velmora.xml"), xml + "</Velmora></Configuration>");
  TSettingsFile file(PathOf("Velmora.xml"));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The default is the opposite of the expected mark, so a value that was not read would fall
    // back to the default and fail the check.
    EXPECT_EQ(file.ReadBoolean("Velmora\\M" + std::to_string(i), !cases[i].checked), cases[i].checked)
        << '"' << cases[i].text << '"';
  }
  // A missing entry gives back whichever default is passed.
  EXPECT_TRUE(file.ReadBoolean("Velmora\\Missing", true));
  EXPECT_FALSE(file.ReadBoolean("Velmora\\Missing", false));
}

// A backslash separates levels, and the '.' in "Mtrique1.Checked" becomes '_' as in ElementName.
// Writing under Velmora must leave the unrelated WebUpdate tree intact. A false mark is stored as
// "0".
TEST_F(SettingsFileTest, WritesNestedEntriesAndKeepsWhatItDoesNotKnow) {
  WriteText(
      PathOf("Velmora.xml"),
      "<Configuration><WebUpdate><LocationHTTP><Path>x</Path></LocationHTTP></WebUpdate></Configuration>");
  TSettingsFile file(PathOf("Velmora.xml"));
  file.WriteBoolean("Velmora\\Mtrique1.Checked", false);
  file.WriteInteger("Velmora\\Port", 6001);

  pugi::xml_document saved;
  ASSERT_TRUE(saved.load_file(PathOf("Velmora.xml").toStdString().c_str()));
  EXPECT_STREQ(saved.select_node("/Configuration/Velmora/Mtrique1_Checked").node().text().get(), "0");
  EXPECT_STREQ(saved.select_node("/Configuration/Velmora/Port").node().text().get(), "6001");
  EXPECT_STREQ(saved.select_node("/Configuration/WebUpdate/LocationHTTP/Path").node().text().get(), "x");
  // xmllint exits with 0 only for a well-formed file, checked independently of pugixml.
  EXPECT_EQ(test::RunProgram({"/usr/bin/xmllint", "--noout", PathOf("Velmora.xml").toStdString()}).status, 0);

  // Deleting "WebUpdate" removes its whole subtree, while the Velmora section stays readable.
  file.DeleteEntry("WebUpdate");
  EXPECT_FALSE(file.HasEntry("WebUpdate\\LocationHTTP"));
  EXPECT_EQ(file.ReadInteger("Velmora\\Port", 0), 6001);
}

// The folders a/b do not exist yet: reads return defaults without creating them, and the first
// write creates the folders and the file.
TEST_F(SettingsFileTest, ANewFileInANewFolderAndDefaultsUntilThen) {
  const QString path = PathOf("a/b/Velmora.xml");
  TSettingsFile file(path);
  EXPECT_EQ(file.ReadString("Velmora\\IP", "192.168.1.2"), "192.168.1.2");
  EXPECT_EQ(file.ReadInteger("Velmora\\Port", 6000), 6000);
  EXPECT_FALSE(QFile::exists(path));  // reading writes nothing
  file.WriteString("Velmora\\IP", "127.0.0.1");
  EXPECT_TRUE(QFile::exists(path));
}

// Two objects on one path: a read picks up the other's latest save. A write is applied on top of
// that save, so the other's IP entry survives mine's port write.
TEST_F(SettingsFileTest, AReadTakesUpWhatAnotherProcessSaved) {
  TSettingsFile mine(PathOf("Velmora.xml"));
  TSettingsFile theirs(PathOf("Velmora.xml"));
  mine.WriteInteger("Velmora\\Port", 1);
  EXPECT_EQ(theirs.ReadInteger("Velmora\\Port", 0), 1);
  theirs.WriteInteger("Velmora\\Port", 22);
  theirs.WriteString("Velmora\\IP", "10.0.0.1");
  EXPECT_EQ(mine.ReadInteger("Velmora\\Port", 0), 22);
  // A write on top of another's save keeps the other's entries.
  mine.WriteInteger("Velmora\\Port", 3);
  EXPECT_EQ(theirs.ReadString("Velmora\\IP", ""), "10.0.0.1");
  EXPECT_EQ(theirs.ReadInteger("Velmora\\Port", 0), 3);
}

// Three corrupt forms are tried: an unclosed tag, a wrong root and an empty file. Each is renamed
// to ".corrupt", the stderr warning names that path, and defaults apply. The folder is emptied
// before each round so that ".corrupt" starts absent.
TEST_F(SettingsFileTest, ACorruptFileIsKeptAsideNamedAndTheDefaultsApply) {
  const QByteArray broken = "<Configuration><Velmora><Port>6001</Port>";
  for (const QByteArray& text : {broken, QByteArray("<Other/>"), QByteArray()}) {
    QDir(dir_.path()).removeRecursively();
    QDir().mkpath(dir_.path());
    WriteText(PathOf("Velmora.xml"), text);
    testing::internal::CaptureStderr();
    TSettingsFile file(PathOf("Velmora.xml"));
    EXPECT_EQ(file.ReadInteger("Velmora\\Port", 6000), 6000);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find((PathOf("Velmora.xml") + ".corrupt").toStdString()), std::string::npos) << warning;
    EXPECT_EQ(ReadText(PathOf("Velmora.xml.corrupt")), text);
    EXPECT_FALSE(QFile::exists(PathOf("Velmora.xml")));

    // A second bad file does not replace the first one kept aside.
    WriteText(PathOf("Velmora.xml"), "<");
    // With ".corrupt" taken, the second bad file goes to ".corrupt.1". The write then produces a
    // fresh file that a new object reads back as 7.
    testing::internal::CaptureStderr();
    TSettingsFile again(PathOf("Velmora.xml"));
    again.WriteInteger("Velmora\\Port", 7);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadText(PathOf("Velmora.xml.corrupt")), text);
    EXPECT_EQ(ReadText(PathOf("Velmora.xml.corrupt.1")), "<");
    EXPECT_EQ(TSettingsFile(PathOf("Velmora.xml")).ReadInteger("Velmora\\Port", 0), 7);
  }
}

// A plain file where the folder should be makes every save fail. Across two failed writes, find
// equals rfind, so the report appears exactly once, and both values stay readable from memory.
TEST_F(SettingsFileTest, AFailedSaveIsReportedOnceAndTheSettingsStayInMemory) {
  WriteText(PathOf("blocker"), "a file where the folder should be");
  TSettingsFile file(PathOf("blocker/Velmora.xml"));
  testing::internal::CaptureStderr();
  file.WriteInteger("Velmora\\Port", 6001);
  file.WriteString("Velmora\\IP", "127.0.0.1");
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("cannot be saved"), std::string::npos) << report;
  EXPECT_EQ(report.find("cannot be saved"), report.rfind("cannot be saved")) << report;
  EXPECT_EQ(file.ReadInteger("Velmora\\Port", 0), 6001);
  EXPECT_EQ(file.ReadString("Velmora\\IP", ""), "127.0.0.1");
}

// The fixed seed repeats the same kill moments, from 0 to 60 ms after "ready", on every run. Each
// check requires all 40 entries to equal Generation, so a file mixing two saves would fail.
TEST_F(SettingsFileTest, AProcessKilledWhileSavingLeavesTheOldOrTheNewFileWhole) {
  const std::string path = PathOf("Velmora.xml").toStdString();
  std::mt19937 random(20261210);
  std::uniform_int_distribution<int> moment_us(0, 60000);
  int last_generation = 0;
  int saw_progress = 0;
  for (int kill = 0; kill < 200; ++kill) {
    {
      test::ChildProcess saver({VELMORA_SETTINGS_SAVER_PATH, path});
      ASSERT_EQ(saver.ReadLine(), "ready");
      std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
      ::kill(saver.Pid(), SIGKILL);
    }
    pugi::xml_document saved;
    const pugi::xml_parse_result parsed = saved.load_file(path.c_str());
    // An unreadable file is accepted only while no generation has been seen yet.
    if (!parsed && last_generation == 0) {
      continue;  // killed before its first save
    }
    ASSERT_TRUE(parsed) << "after kill " << kill << ": " << parsed.description();
    const pugi::xml_node entries = saved.child("Configuration").child("Velmora");
    const int generation = entries.child("Generation").text().as_int();
    // Across kills the saved generation may stay the same but never fall.
    ASSERT_GE(generation, last_generation) << "after kill " << kill;
    for (int entry = 0; entry < 40; ++entry) {
      const std::string name = "Entry" + std::to_string(entry) + "_Checked";
      ASSERT_EQ(entries.child(name.c_str()).text().as_int(), generation) << name << " after kill " << kill;
    }
    // Counts rounds that showed a newer generation; at least 51 of the 200 must, as checked below.
    saw_progress += generation > last_generation ? 1 : 0;
    last_generation = generation;
  }
  // The kills did land while saves were going on, not only before the first one.
  EXPECT_GT(saw_progress, 50);
}

}  // namespace
}  // namespace velmora::app
