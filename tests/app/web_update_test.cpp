// The update check as a person meets it: the "Update" menu of a window, the upgrade dialog, the progress
// window and the messages, against a real HTTP server on 127.0.0.1.
#include "app/web_update.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <deque>
#include <functional>

#include <gtest/gtest.h>

#include "app/upgrade_dialog.h"
#include "modal_answers.h"
#include "settings/settings_file.h"
#include "update/http_transfer.h"
#include "update_site.h"

namespace velmora::app {
namespace {

using test::Choose;
using test::ModalAnswers;
using test::Press;
using test::UpdateSite;
using test::Within;

// The captions of the windows named `name` as they are shown.
class ShownWindows final : public QObject {
 public:
  // The filter is installed on the application object, so it sees the events of every object in
  // the process, including dialogs that are created and destroyed while the check runs.
  explicit ShownWindows(const char* name) : name_(QString::fromLatin1(name)) {
    QApplication::instance()->installEventFilter(this);
  }
  // Removing the filter here keeps the application from calling into this object after it is
  // destroyed.
  ~ShownWindows() override { QApplication::instance()->removeEventFilter(this); }
  const QStringList& Captions() const { return captions_; }

 protected:
  // Only Show events of widgets with the wanted object name count, and the caption is taken at
  // that moment. Returning false lets the event reach the widget as usual; returning true would
  // keep the window from showing.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && watched->objectName() == name_) {
      captions_.append(static_cast<QWidget*>(watched)->windowTitle());
    }
    return false;
  }

 private:
  QString name_;
  QStringList captions_;
};

constexpr const char* kRunning = "2.9.0.220";
constexpr update::TPlatform kWindows = update::TPlatform::pfWindows;

class WebUpdateFixture : public testing::Test {
 protected:
  // Members are built in declaration order, so config_, data_, settings_file_, site_, window_ and
  // menu_ all exist before update_, which is declared last and receives window_ and the settings
  // file. Moving update_ up would hand it unbuilt objects. LocalDirectory points downloads into
  // data_, where Installer() and Package() look for them.
  explicit WebUpdateFixture(update::TPlatform platform)
      : update_(window_, update::TWebUpdateStore(settings_file_), kRunning, platform) {
    update_.BuildMenu(menu_);
    update_.Settings().LocalDirectory = data_.filePath(QStringLiteral("Update"));
    window_.show();
  }
  // Without this, a later test would inherit the URL of a site this fixture has already destroyed.
  ~WebUpdateFixture() override { qunsetenv("VELMORA_UPDATE_URL"); }

  // Tests that build their own UpdateSite set the variable directly instead; the destructor clears
  // it either way.
  void Serve() { qputenv("VELMORA_UPDATE_URL", site_.Url().toUtf8()); }

  // The Windows installer's name is used on Linux too, because the Windows platform decides the
  // name, not the system the test runs on.
  QString Installer() const { return data_.filePath(QStringLiteral("Update/VelmoraLast.exe")); }

  QTemporaryDir config_;
  QTemporaryDir data_;
  // Tests read this file back as plain text to see what the check stored.
  TSettingsFile settings_file_{config_.filePath(QStringLiteral("Velmora/Velmora.xml"))};
  UpdateSite site_;
  QWidget window_;
  QMenu menu_;
  TWebUpdate update_;
};

// The Windows build's check, whose installers start: on Linux a shell script stands in for one.
class WebUpdateTest : public WebUpdateFixture {
 protected:
  WebUpdateTest() : WebUpdateFixture(kWindows) {}
};

// The check of this Linux build.
class LinuxWebUpdateTest : public WebUpdateFixture {
 protected:
  LinuxWebUpdateTest() : WebUpdateFixture(update::TPlatform::pfLinux) {}

  QString Package() const { return data_.filePath(QStringLiteral("Update/VelmoraLast.deb")); }
};

// Takes the folders the program asks the desktop to open.
class FolderOpener final : public QObject {
  Q_OBJECT

 public:
  // setUrlHandler calls the handler by slot name through the meta-object, which is why the class
  // needs Q_OBJECT and the moc include at the end of the file.
  FolderOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  ~FolderOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  const QList<QUrl>& Opened() const { return opened_; }

 public slots:
  void Open(const QUrl& url) { opened_.append(url); }

 private:
  QList<QUrl> opened_;
};

// The operations the upgrade dialog offers ("*" after the chosen one), then Execute.
ModalAnswers::Answer ExecuteNoting(QStringList& operations) {
  // Radio buttons named "rb_" choose a release, so skipping them leaves only the operation
  // choices. For example, the Linux check records {"I&gnore", "Download/Copy &Only*"}. The list is
  // captured by reference, so it must outlive the dialog.
  return [&operations](QWidget& dialog) {
    for (auto* radio : dialog.findChildren<QRadioButton*>()) {
      if (!radio->objectName().startsWith(QLatin1String("rb_"))) {
        operations.append(radio->text() + (radio->isChecked() ? QStringLiteral("*") : QString()));
      }
    }
    dialog.findChild<QPushButton*>(QStringLiteral("btn_Execute"))->click();
  };
}

// With only a beta release newer than kRunning, the first check must open no window at all. Only
// after Beta1 is triggered does the same check offer the beta.
TEST_F(WebUpdateTest, BetaIsOfferedOnlyWithBetaCheckedAndDownloadOnlyNamesTheFile) {
  site_.AddRelease(kRunning, update::TReleaseType::rtProduction, "same", kWindows);
  site_.AddRelease("2.9.1.0", update::TReleaseType::rtBeta, QByteArray(4096, 'b'), kWindows);
  site_.Publish();
  Serve();

  ModalAnswers none({});
  update_.Items().CheckUpdateNow1->trigger();
  EXPECT_TRUE(none.Seen().isEmpty()) << none.Seen().join(QLatin1Char('|')).toStdString();

  update_.Items().Beta1->trigger();
  ModalAnswers answers({Choose("rb_Beta", "Download/Copy &Only"), Press(QMessageBox::Ok)});
  // It is built before the check starts, so the filter is already in place when the progress
  // window is shown.
  const ShownWindows progress("DownloadProgress");
  update_.Items().CheckUpdateNow1->trigger();
  ASSERT_TRUE(Within(5000, [&] { return answers.AllGiven(); }));
  // The progress window stood over the download and is gone with it.
  EXPECT_EQ(progress.Captions(), QStringList{QStringLiteral("Velmora Download")});
  // No dialog of that name remains under the window, so the progress window was destroyed, not
  // merely hidden.
  EXPECT_EQ(window_.findChildren<QDialog*>(QStringLiteral("DownloadProgress")).size(), 0);
  EXPECT_EQ(
      answers.Seen(),
      (QStringList{QStringLiteral("Velmora Upgrade Check"),
                   QStringLiteral("Velmora: The file download was successful.\r\nInstall manually from: ") +
                       Installer()}));
  // All 4096 served bytes reached the installer's path, and the window stays open because Download
  // Only never closes it.
  EXPECT_EQ(QFile(Installer()).size(), 4096);
  EXPECT_TRUE(window_.isVisible());
}

TEST_F(WebUpdateTest, DownloadAndInstallStartsTheInstallerWithItsParametersAndCloses) {
  const QString marker = data_.filePath(QStringLiteral("installed.txt"));
  // printf repeats its format for each argument, so the marker holds every argument followed by
  // "|". The quoted path in LocalInstallerParams must arrive as one argument, spaces included:
  // "--silent|C:/Program Files/Velmora|".
  const QByteArray script = "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker.toUtf8() + "'\n";
  update::TReleaseEntry& release =
      site_.AddRelease("2.10.0.0", update::TReleaseType::rtProduction, script, kWindows);
  release.LocalInstallerParams = "--silent \"C:/Program Files/Velmora\"";
  site_.Publish();
  Serve();

  ModalAnswers answers({Choose("rb_Production", "Download/Copy and &Install"), Press(QMessageBox::Yes)});
  // Seen is read right after RunCheck returns. value(1) yields an empty string when there is no
  // second entry, so a missing message fails the comparison instead of indexing out of range.
  update_.RunCheck();
  EXPECT_EQ(
      answers.Seen().value(1),
      QStringLiteral("Velmora: The file download was successful.\r\nDo you want to close and install?"));
  // The installer runs as a separate process, so the test waits until the marker exists and has
  // content.
  ASSERT_TRUE(Within(5000, [&] { return QFile::exists(marker) && QFile(marker).size() > 0; }));
  QFile written(marker);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "--silent|C:/Program Files/Velmora|");
  EXPECT_TRUE(Within(2000, [&] { return !window_.isVisible(); }));
}

TEST_F(WebUpdateTest, AnInstallerThatDoesNotVerifyIsNeverStarted) {
  const QString marker = data_.filePath(QStringLiteral("installed.txt"));
  const QByteArray script = "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n";
  struct Case {
    const char* what;
    QByteArray served;
    const char* path;
    const char* message;
  };
  // ProgramSize and ProgramSha256 always describe the whole script, whatever is served. The first
  // case serves one extra byte, so the digest no longer matches. The second serves only 10 bytes.
  // The third uses a path the site cuts off mid-transfer, and there only the message's prefix is
  // checked.
  for (const Case& c : {Case{"wrong digest", script + "#", "releases/",
                             "The file download was not successful!\r\nPlease try again manually."},
                        Case{"truncated", script.left(10), "releases/",
                             "The file download was not successful!\r\nPlease try again manually."},
                        Case{"closed mid-transfer", script, "cut/releases/", nullptr}}) {
    // Each case has a site of its own, so its release and path do not mix with the fixture's site.
    UpdateSite site;
    update::TReleaseEntry& release =
        site.AddRelease("3.0.0.0", update::TReleaseType::rtProduction, c.served, kWindows);
    release.ProgramSize = static_cast<std::uint64_t>(script.size());
    release.ProgramSha256 = test::Sha256Hex(script).toStdString();
    release.ProgramLocationPath = c.path;
    site.Publish();
    qputenv("VELMORA_UPDATE_URL", site.Url().toUtf8());

    ModalAnswers answers({Choose("rb_Production", "Download/Copy and &Install"), Press(QMessageBox::Ok)});
    update_.RunCheck();
    ASSERT_EQ(answers.Seen().size(), 2) << c.what;
    if (c.message != nullptr) {
      EXPECT_EQ(answers.Seen()[1], QStringLiteral("Velmora: ") + QLatin1String(c.message)) << c.what;
    } else {
      EXPECT_TRUE(answers.Seen()[1].startsWith(QStringLiteral("Velmora: "))) << c.what;
    }
    // A failed download must leave no installer behind, and the marker shows the script never ran.
    EXPECT_FALSE(QFile::exists(Installer())) << c.what;
    EXPECT_FALSE(QFile::exists(marker)) << c.what;
  }
}

TEST_F(WebUpdateTest, AnInstallerReplacedAfterItsDownloadIsNotStarted) {
  const QString marker = data_.filePath(QStringLiteral("installed.txt"));
  site_.AddRelease("2.10.0.0", update::TReleaseType::rtProduction, "#!/bin/sh\ntrue\n", kWindows);
  site_.Publish();
  Serve();
  // While the question is asked, another program swaps the verified file for its own.
  const ModalAnswers::Answer swap_then_yes = [&](QWidget& box) {
    // A failing ASSERT in this lambda returns from the lambda only, so Yes is then never pressed
    // and the later size check fails instead.
    QFile installer(Installer());
    ASSERT_TRUE(installer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    installer.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    installer.close();
    Press(QMessageBox::Yes)(box);
  };
  // The swap happens between verification and the Yes answer, so the check has to examine the file
  // again before it starts it. The third answer takes the failure message that results.
  ModalAnswers answers(
      {Choose("rb_Production", "Download/Copy and &Install"), swap_then_yes, Press(QMessageBox::Ok)});
  update_.RunCheck();
  ASSERT_EQ(answers.Seen().size(), 3);
  EXPECT_EQ(answers.Seen()[2],
            QStringLiteral("Velmora: The file download was not successful!\r\nPlease try again manually."));
  // Within is expected to time out here, so this line always waits the full 500 ms.
  EXPECT_FALSE(Within(500, [&] { return QFile::exists(marker); }));
  EXPECT_FALSE(QFile::exists(Installer()));
  EXPECT_TRUE(window_.isVisible());
}

// A refused port answers at once; a server that has stopped answering leaves the handshake waiting,
// which only the check's own connect timeout ends.
TEST_F(WebUpdateTest, AnUnreachableServerEndsTheCheckQuicklyAndQuietly) {
  // A port of zero means the listener could not be opened, and the silent case would then test
  // nothing.
  const test::SilentLoopbackListener silent;
  ASSERT_NE(silent.Port(), 0);
  struct Case {
    const char* what;
    int port;
  };
  for (const Case& c :
       {Case{"a refused port", test::ClosedLoopbackPort()}, Case{"a silent server", silent.Port()}}) {
    qputenv("VELMORA_UPDATE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(c.port).toUtf8());
    ModalAnswers none({});
    QElapsedTimer clock;
    clock.start();
    update_.RunCheck();
    // The bound is the default connect timeout plus 1500 ms of slack. A silent server can end the
    // check only through that timeout.
    EXPECT_LT(clock.elapsed(), update::TTransferTimeouts{}.ConnectMs + 1500) << c.what;
    // Any message box posted while the check ran gets its chance to show before the test asserts
    // that none appeared.
    QApplication::processEvents();
    EXPECT_TRUE(none.Seen().isEmpty()) << c.what;
  }
}

TEST_F(WebUpdateTest, TheStartupCheckRunsThreeSecondsAfterStartAndCloseForgetsTheLocation) {
  site_.AddRelease("2.9.0.221", update::TReleaseType::rtProduction, "x", kWindows);
  site_.Publish();
  Serve();
  ModalAnswers answers({[](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); }});
  QElapsedTimer clock;
  clock.start();
  update_.StartTimer();
  ASSERT_TRUE(Within(6000, [&] { return answers.AllGiven(); }));
  // The check must not start before three seconds have passed since StartTimer.
  EXPECT_GE(clock.elapsed(), 3000);

  const QString settings_file = config_.filePath(QStringLiteral("Velmora/Velmora.xml"));
  QFile during(settings_file);
  ASSERT_TRUE(during.open(QIODevice::ReadOnly));
  // While the program runs, the settings file on disk holds the site's URL.
  EXPECT_TRUE(during.readAll().contains(site_.Url().toUtf8()));
  // After StoreAtClose, the WebUpdate section is still written, but no loopback address remains in
  // it.
  update_.StoreAtClose();
  QFile after(settings_file);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  const QByteArray text = after.readAll();
  EXPECT_TRUE(text.contains("<WebUpdate>"));
  EXPECT_FALSE(text.contains("127.0.0.1"));
}

TEST_F(LinuxWebUpdateTest, OffersTheDebianPackageNeverTheInstallerAndOpensTheFolderOnceItVerifies) {
  const QString marker = data_.filePath(QStringLiteral("installed.txt"));
  site_.AddRelease("3.0.0.0", update::TReleaseType::rtProduction,
                   "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n", kWindows);
  // The Windows release of the same version touches the marker if it is ever run, while the Linux
  // package is 5000 plain bytes.
  const QByteArray package(5000, 'd');
  site_.AddRelease("3.0.0.0", update::TReleaseType::rtProduction, package, update::TPlatform::pfLinux);
  site_.Publish();
  Serve();

  // No real file manager opens; the URL the program asks for is only recorded.
  FolderOpener opener;
  QStringList operations;
  ModalAnswers answers({ExecuteNoting(operations), Press(QMessageBox::Yes)});
  update_.RunCheck();
  ASSERT_TRUE(Within(5000, [&] { return answers.AllGiven(); }));
  // The Linux check offers no install operation: only Ignore and Download Only, with the latter
  // chosen.
  EXPECT_EQ(operations, (QStringList{QStringLiteral("I&gnore"), QStringLiteral("Download/Copy &Only*")}));
  EXPECT_EQ(answers.Seen().value(1), QStringLiteral("Velmora: The file download was successful.\r\nInstall "
                                                    "manually from: ") +
                                         Package() + QStringLiteral("\r\nDo you want to open its folder?"));
  // Answering Yes to the folder question opens exactly the Update folder, once.
  EXPECT_EQ(opener.Opened(), QList<QUrl>{QUrl::fromLocalFile(data_.filePath(QStringLiteral("Update")))});
  QFile saved(Package());
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), package);
  // Pending events run before the marker is checked, so a start queued by the check would have
  // happened by now.
  QApplication::processEvents();
  EXPECT_FALSE(QFile::exists(marker));
  EXPECT_FALSE(QFile::exists(Installer()));
  EXPECT_TRUE(window_.isVisible());
}

TEST_F(LinuxWebUpdateTest, APackageThatDoesNotVerifyIsNeitherKeptNorShown) {
  update::TReleaseEntry& release =
      site_.AddRelease("3.0.0.0", update::TReleaseType::rtProduction, "package", update::TPlatform::pfLinux);
  // The digest does not match the served bytes, so verification fails after the download.
  release.ProgramSha256 = std::string(64, 'e');
  site_.Publish();
  Serve();
  FolderOpener opener;
  QStringList operations;
  ModalAnswers answers({ExecuteNoting(operations), Press(QMessageBox::Ok)});
  update_.RunCheck();
  ASSERT_TRUE(Within(5000, [&] { return answers.AllGiven(); }));
  EXPECT_EQ(answers.Seen().value(1),
            QStringLiteral("Velmora: The file download was not successful!\r\nPlease try again manually."));
  // The unverified package is deleted, and no folder is opened.
  EXPECT_FALSE(QFile::exists(Package()));
  EXPECT_TRUE(opener.Opened().isEmpty());
}

// Nothing to offer, or nothing to trust: the window says nothing and downloads nothing.
TEST_F(LinuxWebUpdateTest, AWindowsInstallerAloneOrAnUntrustedHistoryOffersNothing) {
  struct Case {
    const char* what;
    update::TPlatform platform;
    std::function<void(UpdateSite&)> publish;
  };
  // The history is turned into XML here so that it can be published unsigned or signed with
  // another key, outside the site's normal publishing.
  const auto text = [](UpdateSite& site) {
    return QByteArray::fromStdString(VersionHistoryXml(site.History()));
  };
  // The first case publishes normally, but its only release is for Windows while the fixture
  // checks for Linux. The other two publish a Linux release whose history is unsigned, or signed
  // with a freshly made key pair.
  const Case cases[] = {
      {"only a Windows installer", kWindows, [](UpdateSite& site) { site.Publish(); }},
      {"unsigned", update::TPlatform::pfLinux, [&](UpdateSite& site) { site.PublishUnsigned(text(site)); }},
      {"signed by another key", update::TPlatform::pfLinux,
       [&](UpdateSite& site) { site.PublishSignedBy(text(site), update::MakeKeyPair()); }}};
  for (const Case& c : cases) {
    UpdateSite site;
    site.AddRelease("3.0.0.0", update::TReleaseType::rtProduction, "file", c.platform);
    c.publish(site);
    qputenv("VELMORA_UPDATE_URL", site.Url().toUtf8());
    ModalAnswers none({});
    update_.RunCheck();
    QApplication::processEvents();
    EXPECT_TRUE(none.Seen().isEmpty()) << c.what << ": " << none.Seen().join(QLatin1Char('|')).toStdString();
    // Only the first request is checked: in every case it must be the version history.
    EXPECT_EQ(site.Server().NextRequest(1000), "/VelmoraVersion.xml") << c.what;
    EXPECT_EQ(QDir(data_.filePath(QStringLiteral("Update")))
                  .entryList({QStringLiteral("VelmoraLast*")}, QDir::Files),
              QStringList())
        << c.what;
  }
}

TEST(UpgradeDialogTest, OffersEachNewerReleaseWithItsSizeAndNotes) {
  UpdateSite site;
  // The sizes are chosen so the labels read "3.0 MB" for 3 × 1024 × 1024 bytes and "300 KB" for
  // 300 × 1024 bytes.
  site.AddRelease("2.9.0.221", update::TReleaseType::rtProduction, QByteArray(3 * 1024 * 1024, 'p'));
  site.AddRelease("2.9.1.0", update::TReleaseType::rtBeta, QByteArray(300 * 1024, 'b'));
  const update::TVersionHistory& history = site.History();
  const auto offers = update::NewerReleases(history, update::TReleaseType::rtBeta, kRunning);
  // history.Releases[1] is the beta, which is why rb_Beta starts checked.
  TUpgradeDialog dialog(history, offers, history.Releases[1], kRunning, nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Velmora Upgrade Check"));
  EXPECT_LE(dialog.maximumWidth(), 460);
  EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lbl_NewVersion"))->text(),
            QStringLiteral("A new version (2.9.1.0 Beta) of Velmora is available!"));
  auto* beta = dialog.findChild<QRadioButton*>(QStringLiteral("rb_Beta"));
  EXPECT_EQ(beta->text(), QStringLiteral("2.9.1.0 Beta (300 KB)"));
  EXPECT_TRUE(beta->isChecked());
  EXPECT_EQ(dialog.findChild<QRadioButton*>(QStringLiteral("rb_Production"))->text(),
            QStringLiteral("2.9.0.221 Production (3.0 MB)"));

  // According to these expectations, a release right after the running one gets a "What's new"
  // title. A release further on is titled with the span from the running version, and its notes
  // list every release in between, newest first.
  EXPECT_EQ(TUpgradeDialog::NotesTitle(history, history.Releases[0], kRunning),
            QStringLiteral("What's new in 2.9.0.221 Production"));
  EXPECT_EQ(TUpgradeDialog::NotesTitle(history, history.Releases[1], kRunning),
            QStringLiteral("Changes between 2.9.0.220 and 2.9.1.0 Beta"));
  EXPECT_EQ(TUpgradeDialog::NotesText(history, history.Releases[1], kRunning),
            QStringLiteral("2.9.1.0 Beta (2026-12-01)\n- Changes of 2.9.1.0\n\n"
                           "2.9.0.221 Production (2026-12-01)\n- Changes of 2.9.0.221"));

  // The info button shows the notes in a message box, and this answer closes it.
  ModalAnswers answers({Press(QMessageBox::Ok)});
  dialog.findChild<QPushButton*>(QStringLiteral("btn_InfoBeta"))->click();
  EXPECT_EQ(answers.Seen(), QStringList{QStringLiteral("Changes between 2.9.0.220 and 2.9.1.0 Beta: ") +
                                        TUpgradeDialog::NotesText(history, history.Releases[1], kRunning)});

  dialog.reject();
  // Rejecting the dialog counts as choosing Ignore.
  EXPECT_EQ(dialog.Choice().Operation, TUpgradeOperation::uoIgnore);
}

}  // namespace
}  // namespace velmora::app

#include "web_update_test.moc"
