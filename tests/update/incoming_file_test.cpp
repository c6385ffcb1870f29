/*
 * Tests TIncomingFile, which receives a download chunk by chunk. Open removes any file already at
 * the target name, and Take accepts chunks until the running total passes an optional size limit.
 * Is compares the received size and SHA-256 digest, and only Commit makes the bytes appear under
 * the name, while Cancel leaves the folder empty. Each case uses its own temporary folder and
 * checks the listing with hidden files included, so a leftover partial file cannot go unnoticed.
 */
#include "update/incoming_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace velmora::update {
namespace {

using TTake = TIncomingFile::TTake;

// Gives the lower-case hex SHA-256 digest, the form the tests hand to Is.
QByteArray Sha256Hex(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The size cap holds chunk by chunk: the chunk that passes it is the last one taken, and a file that is
// cancelled leaves nothing, not even the older file of its name.
TEST(IncomingFileTest, TheLimitStopsAtTheChunkThatPassesItAndNothingStaysWithoutACommit) {
  struct Case {
    const char* what;
    std::optional<std::uint64_t> limit;
    std::vector<QByteArray> chunks;
    std::vector<TTake> takes;
  };
  const Case cases[] = {
      {"no limit", std::nullopt, {"abc", QByteArray(5000, 'x')}, {TTake::kTaken, TTake::kTaken}},
      {"exactly the limit", 6, {"abc", "def"}, {TTake::kTaken, TTake::kTaken}},
      {"one byte past it", 6, {"abc", "defg"}, {TTake::kTaken, TTake::kTooLong}},
      {"a limit of nothing", 0, {"", "a"}, {TTake::kTaken, TTake::kTooLong}},
  };
  for (const Case& c : cases) {
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("VelmoraLast.exe"));
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("older") == 5);
    old.close();
    TIncomingFile file(name, c.limit);
    QString error;
    ASSERT_TRUE(file.Open(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(name)) << c.what << ": the older file goes at once";
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      EXPECT_EQ(file.Take(c.chunks[i]), c.takes[i]) << c.what << ", chunk " << i;
    }
    file.Cancel();
    // Hidden files are listed too, so a dot-named partial file would also fail the check.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << c.what;
  }
  // The limit is inclusive: a size of 6 fits a limit of 6, and 7 does not.
  EXPECT_TRUE(TIncomingFile(QStringLiteral("x"), 6).Fits(6));
  EXPECT_FALSE(TIncomingFile(QStringLiteral("x"), 6).Fits(7));
}

TEST(IncomingFileTest, OnlyTheExpectedSizeAndDigestAreTheFileAndACommitNamesIt) {
  QTemporaryDir folder;
  const QString name = folder.filePath(QStringLiteral("VelmoraVersion.xml"));
  const QByteArray bytes = "<VelmoraVersionHistory/>";
  TIncomingFile file(name, std::nullopt);
  QString error;
  ASSERT_TRUE(file.Open(&error));
  ASSERT_EQ(file.Take(bytes.left(10)), TTake::kTaken);
  ASSERT_EQ(file.Take(bytes.mid(10)), TTake::kTaken);
  // The two chunks, 10 bytes and the rest, add up to the whole text.
  EXPECT_EQ(file.Received(), static_cast<std::uint64_t>(bytes.size()));
  // Both the size and the digest must match; either one alone is not enough.
  EXPECT_TRUE(file.Is(bytes.size(), Sha256Hex(bytes)));
  EXPECT_FALSE(file.Is(bytes.size() + 1, Sha256Hex(bytes))) << "a size that differs";
  EXPECT_FALSE(file.Is(bytes.size(), Sha256Hex(bytes + "x"))) << "a digest that differs";
  // Checking and receiving write nothing under the final name.
  EXPECT_FALSE(QFile::exists(name)) << "not before the commit";
  ASSERT_TRUE(file.Commit(&error)) << error.toStdString();
  QFile written(name);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), bytes);
}

TEST(IncomingFileTest, AFolderThatCannotBeWrittenSaysWhy) {
  // No folder can be made under /proc, so Open fails and must fill in a reason.
  TIncomingFile file(QStringLiteral("/proc/velmora-no-such/VelmoraLast.exe"), std::nullopt);
  QString error;
  EXPECT_FALSE(file.Open(&error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace velmora::update
