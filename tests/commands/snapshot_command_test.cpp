/*
 * Tests TakeSnapshot with FakeSnapshotView, which returns a plain 685x550 grey image and records
 * whether the snapshot controls were visible when the image was grabbed. Seams record each program
 * started and report whether it could start. Each test checks the BMP and PNG written, the
 * converter's command line, the status text and any message box. Image names join the image_path
 * prefix with a name taken from the current log.
 */
#include "commands/snapshot_command.h"

#include <gtest/gtest.h>

#include <QFile>
#include <fstream>

#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"

namespace zarvo {
namespace {

using testing::TempFolder;

class FakeSnapshotView : public SnapshotView {
 public:
  void SetSnapshotControlsVisible(bool visible) override { controls_visible = visible; }
  // The fill colour 240, 240, 240 is the colour the default converter is told to make transparent.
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
  // The one log is both the load's only path and its CurrentFile; an empty `current_file` stands
  // for no load.
  void Snap(const QString& image_path, const QString& current_file,
            std::optional<QString> converter = std::nullopt, bool make_folder = false) {
    TakeSnapshot(view_,
                 SnapshotSettings{
                     .image_path = image_path, .make_folder = make_folder, .converter = converter},
                 LoadedFiles{.paths = {current_file}, .CurrentFile = current_file}, seams_);
  }
  QString Folder() const { return QString::fromStdString(folder_.path().string()); }

  CommandSeams Seams() {
    CommandSeams seams = testing::QuietSeams();
    seams.show_message = [this](const MessageRequest& m) { messages_.push_back(m); };
    // Records every program start and reports converter_present_ as whether the start succeeded.
    seams.start_detached = [this](const QString& program, const QStringList& arguments) {
      started_.emplace_back(program, arguments);
      return converter_present_;
    };
    return seams;
  }

  TempFolder folder_;
  FakeSnapshotView view_;
  bool converter_present_ = true;
  std::vector<std::pair<QString, QStringList>> started_;
  std::vector<MessageRequest> messages_;
  CommandSeams seams_ = Seams();
};

TEST_F(SnapshotTest, BeforeAnyLoadSaysNoInputFile) {
  Snap(Folder() + "/", QString());
  EXPECT_EQ(view_.status, QStringLiteral("no input file"));
  EXPECT_TRUE(started_.empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

// image_path is a prefix, not a folder. For the current file "/logs.kss/kss_pass.kss", the BMP is
// "imgbmp_pass.bmp" and the PNG "imgpng_pass.png". The test expects "kss" in the name to become
// the image type, while the dot in the folder name is ignored.
TEST_F(SnapshotTest, SavesTheClientAreaAndStartsTheConverter) {
  Snap(Folder() + "/img", QStringLiteral("/logs.kss/kss_pass.kss"));

  const QString bmp = Folder() + "/imgbmp_pass.bmp";
  // The controls are hidden while grabbing and shown again afterwards.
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
  // A name that starts with "-o" and contains blanks stays one argument, the last, and the count
  // stays 11.
  Snap(Folder() + "/", QStringLiteral("/logs/-o evil pass.kss"));
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].second.last(), Folder() + "/-o evil pass.bmp");
  EXPECT_EQ(started_[0].second.size(), 11);
}

// Where no converter is there to start, the program writes the PNG itself;
// only a converter the user named is missed with a box.
TEST_F(SnapshotTest, TurnsTheBmpIntoAPngAsTheConverterSettingSays) {
  struct Case {
    std::string name;
    std::optional<QString> converter;
    bool converter_present;
    QString want_started;  // program and arguments, blank-separated
    QString want_status;   // after the folder
    bool png_written_here;
    QString want_message;
  };
  const QString bmp = Folder() + "/pass1.bmp";
  const QString png = Folder() + "/pass1.png";
  const QString nconvert_arguments =
      "-out png -transpcolor 240 240 240 -colors 256 -quiet -D " + bmp;
  // nullopt means the default converter, and when it is missing the program writes the PNG itself
  // without a box. An empty converter means the program's own writer, with nothing started.
  // Another program gets the BMP and PNG paths. A named converter that cannot start leaves only
  // the BMP and shows an Error box.
  const Case cases[] = {
      {"nconvert by default", std::nullopt, true, "nconvert " + nconvert_arguments,
       "/pass1.png converted and saved", false, ""},
      {"no nconvert: the own writer, without a box", std::nullopt, false,
       "nconvert " + nconvert_arguments,
       "/pass1.png saved by the program itself (nconvert is not installed)", true, ""},
      {"empty: the own writer", QString(), true, "", "/pass1.png saved", true, ""},
      {"another program gets the BMP and the PNG", "/usr/bin/convert", true,
       "/usr/bin/convert " + bmp + " " + png, "/pass1.png converted and saved", false, ""},
      {"a named converter that cannot start", "convert", false, "convert " + bmp + " " + png,
       "/pass1.bmp saved", false, "convert not found"},
      {"nconvert named and not there", "nconvert", false, "nconvert " + nconvert_arguments,
       "/pass1.bmp saved", false, "nconvert.exe not found"},
  };
  for (const Case& c : cases) {
    // Each row first removes the PNG, so the size check sees only this row's output; QImage of a
    // missing file is null with size 0x0.
    std::filesystem::remove(png.toStdString());
    started_.clear();
    messages_.clear();
    converter_present_ = c.converter_present;
    Snap(Folder() + "/", QStringLiteral("/logs/pass1.kss"), c.converter);

    EXPECT_TRUE(QFile::exists(bmp)) << c.name;
    QStringList started;
    for (const auto& [program, arguments] : started_)
      started << program + " " + arguments.join(' ');
    EXPECT_EQ(started.join('\n'), c.want_started) << c.name;
    EXPECT_EQ(view_.status, Folder() + c.want_status) << c.name;
    EXPECT_EQ(QImage(png).size(), c.png_written_here ? QSize(685, 550) : QSize(0, 0)) << c.name;
    ASSERT_EQ(messages_.size(), c.want_message.isEmpty() ? 0u : 1u) << c.name;
    if (!messages_.empty()) {
      EXPECT_EQ(messages_[0].text, c.want_message) << c.name;
      EXPECT_EQ(messages_[0].title, QStringLiteral("Error")) << c.name;
      EXPECT_EQ(messages_[0].icon, MessageIcon::kInformation) << c.name;
    }
  }
}

// With make_folder set, missing folders on image_path are created; without it, the named folder
// stays absent.
TEST_F(SnapshotTest, MakesTheDefaultFolderButNoFolderTheUserNamed) {
  const QString made = Folder() + "/Pictures/ZARVO/";
  Snap(made, QStringLiteral("/logs/pass1.kss"), QString(), true);
  EXPECT_TRUE(QFile::exists(made + "pass1.bmp"));
  EXPECT_EQ(view_.status, made + "pass1.png saved");

  Snap(Folder() + "/named/", QStringLiteral("/logs/pass1.kss"), QString(), false);
  EXPECT_FALSE(QFile::exists(Folder() + "/named"));
}

// A missing folder fails the BMP save with the system's error text; the controls are shown again
// and no converter starts.
TEST_F(SnapshotTest, UnwritableFolderIsReportedAndNothingConverted) {
  Snap(Folder() + "/missing/", QStringLiteral("/logs/pass1.kss"));
  EXPECT_EQ(view_.status,
            Folder() + "/missing/pass1.bmp could not be saved: No such file or directory");
  EXPECT_TRUE(view_.controls_visible);
  EXPECT_TRUE(started_.empty());
}

// A log lying in the output folder must keep its content, and the status must mention the rename
// that keeps it.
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
  TakeSnapshot(view_, SnapshotSettings{.image_path = Folder() + "/"},
               LoadedFiles{.paths = {earlier, last}, .CurrentFile = last}, seams_);
  EXPECT_EQ(testing::ReadAll(earlier.toStdString()), "log");
  // After the rename, the expected status names "X.z.png.png" and adds the rename note.
  EXPECT_EQ(view_.status,
            Folder() + "/X.z.png.png converted and saved (renamed to keep the loaded logs)");
}

}  // namespace
}  // namespace zarvo
