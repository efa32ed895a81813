// The window keeps every load in the station archive, and a failing archive
// costs no load.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "archive/archive.h"
#include "support/child_process.h"
#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"
#include "ui/form1.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::TempFolder;

class Form1ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window remembers "Keep frames in the archive" in the user's settings.
    QSettings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder"))
        .setValue(QStringLiteral("archive/keep"), true);
  }

  void Start() {
    CommandSeams seams = testing::QuietSeams();
    seams.choose_log_files = [this]() { return chosen_; };
    seams.process_pending_events = [this] {
      if (on_events_) on_events_();
    };
    seams.archive_path = [this] { return archive_; };
    seams.ask_station_callsign = [this] { return callsign_; };
    form_ = std::make_unique<Form1>(std::move(seams), testing::FolderText(folder_));
  }

  void Load(const std::string& name, int frames) {
    KissLogBuilder().Pass(frames).WriteTo(folder_ / name);
    chosen_ = QStringList{QString::fromStdString((folder_ / name).string())};
    form_->findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
  }
  QString Status() { return form_->findChild<QLineEdit*>(QStringLiteral("Text4"))->toolTip(); }

  ArchiveCounts Counts() {
    ArchiveOpening opening = Archive::Open(archive_, ArchiveAccess::kRead);
    EXPECT_FALSE(opening.error) << opening.error->Message();
    return opening.archive ? opening.archive->Counts().value : ArchiveCounts{};
  }

  TempFolder folder_;
  std::string archive_ = (folder_ / "archive.sqlite").string();
  std::unique_ptr<Form1> form_;
  std::optional<QStringList> chosen_;
  std::optional<QString> callsign_;
  std::function<void()> on_events_;
};

TEST_F(Form1ArchiveTest, KeepsEveryFrameOfALoadBeyondTheTable) {
  Start();
  Load("big.kss", 1003);
  EXPECT_EQ(form_->Frames().FrameCount(), 1000);
  // 256 battery bytes make 256 payloads; each of the 1003 came under its own stamp.
  EXPECT_EQ(Counts().frames, 256);
  EXPECT_EQ(Counts().receptions, 1003) << "the archive has no limit of 1000";
  Load("big.kss", 1003);  // the same log again adds nothing
  EXPECT_EQ(Counts().receptions, 1003);

  QAction* keep = form_->findChild<QAction*>(QStringLiteral("MenuFileKeepInArchive"));
  keep->setChecked(false);
  Load("other.kss", 5);  // another log, not kept
  EXPECT_EQ(Counts().receptions, 1003);
  keep->setChecked(true);
}

// Opening a copy of a log adds no reception; File → "Import another
// station's log…" adds that station's, and loads the log as Open does.
TEST_F(Form1ArchiveTest, AnotherStationsLogIsImportedUnderItsCallsign) {
  Start();
  Load("pass.kss", 5);
  std::filesystem::create_directories(folder_ / "copies");
  std::filesystem::copy_file(folder_ / "pass.kss", folder_ / "copies" / "pass.kss");
  chosen_ = QStringList{QString::fromStdString((folder_ / "copies" / "pass.kss").string())};
  form_->findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
  EXPECT_EQ(Counts().receptions, 5);

  callsign_ = QStringLiteral("dl1abc");
  form_->findChild<QAction*>(QStringLiteral("MenuFileImportStationLog"))->trigger();
  EXPECT_EQ(form_->Frames().FrameCount(), 5);
  EXPECT_EQ(Counts().receptions, 10);
  EXPECT_EQ(Counts().frames, 5);
}

TEST_F(Form1ArchiveTest, AnArchiveThatCannotBeUsedCostsNoLoad) {
  std::ofstream(archive_) << "no database at all";
  Start();
  Load("pass.kss", 3);
  EXPECT_EQ(form_->Frames().FrameCount(), 3);
  EXPECT_TRUE(Status().contains(QString::fromStdString(archive_) + " could not be"))
      << Status().toStdString();
  EXPECT_TRUE(Status().endsWith("(frames not archived)")) << Status().toStdString();
  std::ifstream file(archive_);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "no database at all")
      << "left as it was";
}

// Cancel, clicked while the second of two logs is read: the first stays
// loaded and archived, the second is not archived, and the bar goes away.
TEST_F(Form1ArchiveTest, CancelStopsALongLoadAndKeepsWhatWentIn) {
  Start();
  KissLogBuilder().Pass(2).WriteTo(folder_ / "a.kss");
  KissLogBuilder().Pass(20'000).WriteTo(folder_ / "b.kss");  // some 3 MB
  auto* progress = form_->findChild<QWidget*>(QStringLiteral("LoadProgress"));
  auto* cancel = form_->findChild<QPushButton*>(QStringLiteral("LoadCancel"));
  ASSERT_NE(progress, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->accessibleName(), "Cancel the load");
  bool seen = false;
  on_events_ = [&] {
    if (progress->isHidden()) return;
    seen = true;
    cancel->click();
  };
  chosen_ = QStringList{QString::fromStdString((folder_ / "b.kss").string()),
                        QString::fromStdString((folder_ / "a.kss").string())};
  form_->findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
  EXPECT_TRUE(seen) << "the bar shows while the second log is read";
  EXPECT_TRUE(progress->isHidden());
  EXPECT_EQ(Status(), "the load was cancelled while " +
                          QString::fromStdString((folder_ / "b.kss").string()) + " was read");
  EXPECT_GT(form_->Frames().FrameCount(), 2);
  EXPECT_EQ(Counts().receptions, 2);
}

// An archive the user may only read (another user's, say) is told in the
// status line and costs the load nothing. Root may write whatever the bits
// say, so the window runs as an ordinary user, in a child.
TEST_F(Form1ArchiveTest, AReadOnlyArchiveCostsNoLoad) {
  Start();
  Load("first.kss", 2);
  form_.reset();
  std::filesystem::permissions(archive_, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
  KissLogBuilder().Pass(3).WriteTo(folder_ / "pass.kss");
  const std::optional<std::string> result = testing::RunInChild([this] {
    if (std::string refusal = testing::BecomeOrdinaryUser(); !refusal.empty()) return refusal;
    Start();
    chosen_ = QStringList{QString::fromStdString((folder_ / "pass.kss").string())};
    form_->findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
    return std::to_string(form_->Frames().FrameCount()) + " " + Status().toStdString();
  });
  ASSERT_TRUE(result.has_value());
  if (result->starts_with(testing::kSkipMark)) GTEST_SKIP() << *result;
  EXPECT_TRUE(result->starts_with("3 ")) << *result;
  EXPECT_NE(result->find(archive_ + " could not be opened as an archive: it is read-only"),
            std::string::npos)
      << *result;
  EXPECT_EQ(Counts().receptions, 2) << "left as it was";
}

}  // namespace
}  // namespace zarvo
