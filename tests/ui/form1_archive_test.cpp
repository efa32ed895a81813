// The window keeps every load in the station archive, and a failing archive
// costs no load.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QSettings>
#include <fstream>
#include <memory>

#include "archive/archive.h"
#include "support/kiss_log_builder.h"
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
    form_ = std::make_unique<Form1>(
        CommandSeams{
            .choose_log_files = [this]() { return chosen_; },
            .show_message = [](const MessageRequest&) {},
            .process_pending_events = [] {},
            .start_detached = {},
            .archive_path = [this] { return archive_; },
        },
        QString::fromStdString(folder_.path().string()));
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

}  // namespace
}  // namespace zarvo
