/*
 * Checks the window's report and CSV commands, the snapshot button, and how conf.ini is found and
 * read, with a temporary folder given as the program's folder. Unlike the other fixtures, the
 * window is built late, by Start(), so a test can first write a conf.ini that construction reads.
 * Start() also replaces the window's hooks: log choice returns chosen_, and messages and started
 * programs are recorded instead of shown or run. The user's conf.ini path and the default image
 * folder come from fields the test sets. Load() writes a generated log, opens it through the menu
 * and returns its path.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <functional>
#include <memory>

#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"
#include "ui/form1.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::ReadAll;
using testing::TempFolder;

// The window with its file, report and snapshot commands, the program's
// folder being a temporary one that may hold a conf.ini.
class Form1CommandsTest : public ::testing::Test {
 protected:
  // Empty text writes nothing, so a conf.ini written earlier in the same test stays in place for
  // the next Start().
  void Start(const std::string& conf_ini = {}) {
    if (!conf_ini.empty()) std::ofstream(folder_ / "conf.ini", std::ios::binary) << conf_ini;
    form_.reset();  // before the next, as the program has only one
    CommandSeams seams = testing::QuietSeams();
    seams.choose_log_files = [this]() { return chosen_; };
    seams.show_message = [this](const MessageRequest& m) { messages_.push_back(m.text); };
    // Records program and arguments as one space-joined string and reports success, so the
    // snapshot's conversion step is checked without running anything.
    seams.start_detached = [this](const QString& program, const QStringList& arguments) {
      started_.push_back(program + " " + arguments.join(' '));
      return true;
    };
    seams.user_conf_ini_path = [this] { return user_conf_ini_; };
    seams.default_image_folder = [this](const QString&) { return default_image_folder_; };
    // The hooks capture this and read fields that the test may change between Start() calls, such
    // as chosen_ and user_conf_ini_.
    form_ = std::make_unique<Form1>(std::move(seams), testing::FolderText(folder_));
    form_->show();
  }

  template <class T>
  T* Find(const char* name) {
    return testing::Find<T>(*form_, QString::fromLatin1(name));
  }
  void Trigger(const char* action) { Find<QAction>(action)->trigger(); }
  QString Status() { return Find<QLineEdit>("Text4")->toolTip(); }  // the whole text

  // The report and CSV are written beside the log under the same stem; for example, pass1.kss
  // gives pass1.tlm and pass1.csv.
  QString Load(const std::string& name, int frames) {
    KissLogBuilder().Pass(frames).WriteTo(folder_ / name);
    chosen_ = QStringList{QString::fromStdString((folder_ / name).string())};
    Trigger("MenuFileOpen");
    return chosen_->front();
  }

  TempFolder folder_;
  std::string user_conf_ini_;
  // Initialised from folder_, which is declared above it, so this member order must be kept.
  QString default_image_folder_ = QString::fromStdString(folder_.path().string());
  std::unique_ptr<Form1> form_;
  std::optional<QStringList> chosen_;
  std::vector<QString> messages_;
  std::vector<QString> started_;
};

TEST_F(Form1CommandsTest, CommandsBeforeAnyLoadSayNoInputFile) {
  Start();
  // Both writing commands and the snapshot button must refuse in the same words while nothing is
  // loaded.
  for (const char* action : {"WriteTLMFile", "WriteCSVFile"}) {
    Trigger(action);
    EXPECT_EQ(Status(), QStringLiteral("no input file")) << action;
  }
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  EXPECT_EQ(Status(), QStringLiteral("no input file"));
  EXPECT_TRUE(started_.empty());
}

TEST_F(Form1CommandsTest, ReportTableHoldsWhatTheGridShows) {
  Start();
  Load("pass1.kss", 3);
  // Moving to the last frame and then overwriting a grid box shows that the report takes what the
  // boxes show, not the decoded values.
  Find<QScrollBar>("HScroll1")->triggerAction(QAbstractSlider::SliderToMaximum);
  Find<QLineEdit>("Text1_3")->setText(QStringLiteral("shown"));  // whatever the box holds
  Trigger("WriteTLMFile");

  const auto report = folder_ / "pass1.tlm";
  EXPECT_EQ(Status(), QString::fromStdString(report.string()) + " has been written");
  // Each line pads the name to 32 characters and the value to 10 before the unit: "Batt Voltage"
  // (12) plus 20 spaces, then "shown" plus 5 spaces.
  EXPECT_NE(ReadAll(report).find("Status Power MCU                0.00      "), std::string::npos);
  EXPECT_NE(ReadAll(report).find("Batt Voltage                    shown     V"), std::string::npos);
}

TEST_F(Form1CommandsTest, ALoadWithoutTelemetryShowsNothingOfTheLoadBefore) {
  Start();
  // A log with frames is opened first, so the empty load has something to clear.
  KissLogBuilder().Pass(5, 200).WriteTo(folder_ / "pass.kss");
  KissLogBuilder().Stamp("2026-12-13 03:30:00").WriteTo(folder_ / "quiet.kss");
  const QString quiet = QString::fromStdString((folder_ / "quiet.kss").string());
  chosen_ = QStringList{QString::fromStdString((folder_ / "pass.kss").string())};
  Trigger("MenuFileOpen");
  ASSERT_EQ(Find<QLineEdit>("Text1_3")->text(), QStringLiteral("8.65"));
  ASSERT_EQ(Find<QLineEdit>("Text2")->text(), QStringLiteral("#1 / 5"));

  chosen_ = QStringList{quiet};
  Trigger("MenuFileOpen");
  // As a freshly started program shows a selected channel: a record never written.
  EXPECT_EQ(Find<QLineEdit>("Text1_3")->text(), QStringLiteral("0.00"));
  EXPECT_EQ(Find<QLineEdit>("Text1_10")->text(), QStringLiteral("ERR"));
  EXPECT_EQ(Find<QLabel>("Label1")->text(), QString());
  EXPECT_EQ(Find<QLineEdit>("Text2")->text(), QString());
  EXPECT_EQ(Status(), quiet + ": the log holds no telemetry frames");

  Trigger("WriteTLMFile");
  const std::string report = ReadAll(folder_ / "quiet.tlm");
  // The report may hold nothing of the earlier load. The second check holds only when the text has
  // no " | " or its first one continues with another space; the message counts that as no frame
  // lines.
  EXPECT_EQ(report.find("8.65"), std::string::npos) << report;
  EXPECT_EQ(report.find(" | "), report.find(" |  ")) << "no frame lines: " << report;
}

// The fixture's report and CSV file, written out by hand, byte for byte.
TEST_F(Form1CommandsTest, WritesTheGoldenReportAndCsv) {
  Start();
  // Copying keeps the outputs in the temporary folder and leaves the checked-in files untouched.
  const std::filesystem::path data = std::filesystem::path(ZARVO_SOURCE_DIR) / "tests" / "data";
  std::filesystem::copy_file(data / "two-frames.kss", folder_ / "two-frames.kss");
  chosen_ = QStringList{QString::fromStdString((folder_ / "two-frames.kss").string())};
  Trigger("MenuFileOpen");
  Trigger("WriteTLMFile");
  Trigger("WriteCSVFile");
  // Byte-for-byte comparison, so line endings, padding and separators all count.
  EXPECT_EQ(ReadAll(folder_ / "two-frames.tlm"), ReadAll(data / "two-frames.tlm"));
  EXPECT_EQ(ReadAll(folder_ / "two-frames.csv"), ReadAll(data / "two-frames.csv"));
}

TEST_F(Form1CommandsTest, CsvUsesTheGridsDecimalSeparator) {
  // Set before Start() so the window is built with a comma decimal point, and set back to C right
  // after writing so later tests get the usual separator.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Start();
  Load("pass2.kss", 2);
  Trigger("WriteCSVFile");
  QLocale::setDefault(QLocale::c());
  // A data row after a CRLF must start with the comma form of zero, followed by a semicolon.
  EXPECT_NE(ReadAll(folder_ / "pass2.csv").find("\r\n0,00;"), std::string::npos);
}

TEST_F(Form1CommandsTest, SnapshotLeavesOutTheBoxAndButtonAndUsesTheImageFolder) {
  const auto shots = folder_ / "Shots";
  std::filesystem::create_directory(shots);
  // One comment line, an image folder given with a trailing slash, and snapshots turned on.
  Start("# snapshots\r\nimage_path = " + shots.string() + "/\r\nscreenshot = yes\r\n");
  Load("pass3.kss", 2);
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);

  const QString bmp = QString::fromStdString((shots / "pass3.bmp").string());
  EXPECT_TRUE(QFile::exists(bmp));
  ASSERT_EQ(started_.size(), 1u);
  // The bitmap path comes last, after the conversion options.
  EXPECT_EQ(started_[0], "nconvert -out png -transpcolor 240 240 240 -colors 256 -quiet -D " + bmp);
  // Both are visible again after the shot, so leaving them out of the picture does not leave them
  // hidden.
  EXPECT_TRUE(Find<QCheckBox>("Check1")->isVisible());
  EXPECT_TRUE(Find<QPushButton>("Command1")->isVisible());

  // Where the "S" button stands, the picture holds plain window background.
  const QImage picture(bmp);
  EXPECT_EQ(picture.size(), QSize(685, 550));
  const QRect button = Find<QPushButton>("Command1")->geometry();
  // Samples every fourth pixel in both directions over the button's area; the ASSERT stops at the
  // first mismatch and reports its position.
  for (int x = button.left(); x <= button.right(); x += 4) {
    for (int y = button.top(); y <= button.bottom(); y += 4) {
      ASSERT_EQ(picture.pixelColor(x, y), QColor(240, 240, 240)) << x << "," << y;
    }
  }
}

TEST_F(Form1CommandsTest, ConfigurationHidesTheSnapshotButton) {
  // Upper case without spaces is accepted just like "SCREENSHOT = NO" later, so key case and
  // spacing around = do not matter.
  Start("SCREENSHOT=NO\r\n");
  EXPECT_FALSE(Find<QPushButton>("Command1")->isVisible());
  // Without image_path, the image folder is the program's folder plus a trailing slash.
  EXPECT_EQ(form_->ImagePath(), QString::fromStdString(folder_.path().string()) + "/");
}

TEST_F(Form1CommandsTest, OddConfIniFilesLeaveTheDefaultsAndUnreadOnesSayWhy) {
  const QString conf_ini = QString::fromStdString((folder_ / "conf.ini").string());
  const QString default_folder = QString::fromStdString(folder_.path().string()) + "/";
  // The explicit length of 15 keeps the embedded NUL bytes, which a plain literal would end at.
  const std::string junk("\x7F\x45LF\x02\x01\xC0=\x80\x00\xFF\r\n=\xE9", 15);
  struct Case {
    std::string name;
    std::function<void()> make_conf_ini;
    QString status;
    bool button_shown;
  };
  // Only a file that cannot be opened at all gets a status message; odd content is ignored without
  // a word, and the button and image path keep their defaults in every case.
  const Case cases[] = {
      {"binary junk", [&] { std::ofstream(folder_ / "conf.ini", std::ios::binary) << junk; }, "",
       true},
      {"one line of 1 MiB",
       [&] { std::ofstream(folder_ / "conf.ini") << std::string(1 << 20, 'x'); }, "", true},
      {"a folder", [&] { std::filesystem::create_directory(folder_ / "conf.ini"); },
       conf_ini + " could not be read: Is a directory; the default settings stand", true},
  };
  for (const Case& c : cases) {
    // remove_all, because the previous case may have left a folder rather than a file.
    std::filesystem::remove_all(folder_ / "conf.ini");
    c.make_conf_ini();
    Start();
    EXPECT_EQ(Status(), c.status) << c.name;
    EXPECT_EQ(Find<QPushButton>("Command1")->isVisible(), c.button_shown) << c.name;
    EXPECT_EQ(form_->ImagePath(), default_folder) << c.name;
  }
}

// Without a conf.ini beside the program (installed, it has none) the user's
// is read, and a bad one is named by the path that was read.
TEST_F(Form1CommandsTest, ReadsTheUsersConfIniWhereTheProgramsFolderHasNone) {
  const auto user_folder = folder_ / "config" / "zarvo";
  std::filesystem::create_directories(user_folder);
  user_conf_ini_ = (user_folder / "conf.ini").string();
  default_image_folder_ = QString::fromStdString((folder_ / "Pictures" / "ZARVO").string());

  Start();
  EXPECT_EQ(form_->ConfIniFile(), user_conf_ini_) << "what Preferences will write";
  EXPECT_EQ(form_->ImagePath(), default_image_folder_ + "/");
  Load("pass4.kss", 2);
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  // The default image folder did not exist before; the snapshot must create it.
  EXPECT_TRUE(QFile::exists(default_image_folder_ + "/pass4.bmp")) << "the default folder made";

  std::ofstream(user_conf_ini_, std::ios::binary) << "SCREENSHOT = NO\r\n";
  Start();
  EXPECT_FALSE(Find<QPushButton>("Command1")->isVisible());

  std::filesystem::remove(user_conf_ini_);
  // A folder at that path makes the user's conf.ini unreadable, so the message must name that
  // path.
  std::filesystem::create_directory(user_conf_ini_);
  Start();
  EXPECT_EQ(Status(), QString::fromStdString(user_conf_ini_) +
                          " could not be read: Is a directory; the default settings stand");

  // A conf.ini in the program's folder then wins over the user's path, which still holds a folder.
  std::ofstream(folder_ / "conf.ini", std::ios::binary) << "SCREENSHOT = YES\r\n";
  Start();
  EXPECT_EQ(form_->ConfIniFile(), (folder_ / "conf.ini").string()) << "the portable copy's first";
  EXPECT_TRUE(Find<QPushButton>("Command1")->isVisible());
}

}  // namespace
}  // namespace zarvo
