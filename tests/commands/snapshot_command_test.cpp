#include "commands/snapshot_command.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::TempFolder;

class FakeSnapshotView : public SnapshotView {
 public:
  void SetSnapshotControlsVisible(bool visible) override { controls_visible = visible; }
  QImage GrabClientArea() override {
    visible_when_grabbed = controls_visible;
    QImage image(685, 550, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    return image;
  }
  void ShowStatus(const QString& text) override { status = text; }

  bool controls_visible = true;
  bool visible_when_grabbed = true;
  QString status;
};

class SnapshotTest : public ::testing::Test {
 protected:
  void Snap(const QString& image_path, const QString& current_file) {
    TakeSnapshot(view_, image_path,
                 LoadedFiles{.paths = {current_file}, .CurrentFile = current_file}, seams_);
  }
  QString Folder() const { return QString::fromStdString(folder_.path().string()); }

  TempFolder folder_;
  FakeSnapshotView view_;
  bool converter_present_ = true;
  std::vector<std::pair<QString, QStringList>> started_;
  std::vector<MessageRequest> messages_;
  CommandSeams seams_{
      .choose_log_files = {},
      .show_message = [this](const MessageRequest& m) { messages_.push_back(m); },
      .process_pending_events = [] {},
      .start_detached =
          [this](const QString& program, const QStringList& arguments) {
            started_.emplace_back(program, arguments);
            return converter_present_;
          },
  };
};

TEST_F(SnapshotTest, BeforeAnyLoadSaysNoInputFile) {
  Snap(Folder() + "/", QString());
  EXPECT_EQ(view_.status, QStringLiteral("no input file"));
  EXPECT_TRUE(started_.empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(SnapshotTest, SavesTheClientAreaAndStartsTheConverter) {
  Snap(Folder() + "/img", QStringLiteral("/logs.kss/kss_pass.kss"));

  const QString bmp = Folder() + "/imgbmp_pass.bmp";
  EXPECT_FALSE(view_.visible_when_grabbed);
  EXPECT_TRUE(view_.controls_visible);
  EXPECT_EQ(QImage(bmp).size(), QSize(685, 550));
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].first, QStringLiteral("nconvert"));
  EXPECT_EQ(started_[0].second, (QStringList{"-out", "png", "-transpcolor", "240", "240", "240",
                                             "-colors", "256", "-quiet", "-D", bmp}));
  EXPECT_EQ(view_.status, Folder() + "/imgpng_pass.png converted and saved");
}

TEST_F(SnapshotTest, ANameWithBlanksStaysOneArgument) {
  Snap(Folder() + "/", QStringLiteral("/logs/-o evil pass.kss"));
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].second.last(), Folder() + "/-o evil pass.bmp");
  EXPECT_EQ(started_[0].second.size(), 11);
}

TEST_F(SnapshotTest, MissingConverterKeepsTheBmpAndSaysSo) {
  converter_present_ = false;
  Snap(Folder() + "/", QStringLiteral("/logs/pass1.kss"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "pass1.bmp"));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, QStringLiteral("nconvert.exe not found"));
  EXPECT_EQ(messages_[0].title, QStringLiteral("Error"));
  EXPECT_EQ(messages_[0].icon, MessageIcon::kInformation);
  EXPECT_EQ(view_.status, Folder() + "/pass1.bmp saved");
}

TEST_F(SnapshotTest, UnwritableFolderIsReportedAndNothingConverted) {
  Snap(Folder() + "/missing/", QStringLiteral("/logs/pass1.kss"));
  EXPECT_EQ(view_.status,
            Folder() + "/missing/pass1.bmp could not be saved: No such file or directory");
  EXPECT_TRUE(view_.controls_visible);
  EXPECT_TRUE(started_.empty());
}

TEST_F(SnapshotTest, NeverReplacesTheLoadedLog) {
  const std::string log = (folder_ / "pass1.txt").string();
  std::ofstream(log) << "log";
  Snap(Folder() + "/", QString::fromStdString(log));
  EXPECT_EQ(testing::ReadAll(log), "log");
  EXPECT_TRUE(view_.status.contains("keep")) << view_.status.toStdString();
}

TEST_F(SnapshotTest, NeverReplacesAnEarlierLogOfTheLoad) {
  // X.z.bmp sorts first; X.z.kss, loaded last, would name the snapshot X.z.bmp.
  const QString earlier = Folder() + "/X.z.bmp";
  const QString last = Folder() + "/X.z.kss";
  std::ofstream(earlier.toStdString()) << "log";
  TakeSnapshot(view_, Folder() + "/", LoadedFiles{.paths = {earlier, last}, .CurrentFile = last},
               seams_);
  EXPECT_EQ(testing::ReadAll(earlier.toStdString()), "log");
  EXPECT_EQ(view_.status,
            Folder() + "/X.z.png.png converted and saved (renamed to keep the loaded logs)");
}

}  // namespace
}  // namespace zarvo
