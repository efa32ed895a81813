// How the window meets the desktop: files named on the command line or
// dropped on it, the folder the file dialog opens in, and how it draws.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"
#include "ui/form1.h"
#include "ui/info_window.h"
#include "ui/window_style.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::TempFolder;

class Form1DesktopTest : public ::testing::Test {
 protected:
  QString WriteLog(const std::string& name, int frames) {
    KissLogBuilder().Pass(frames).WriteTo(folder_ / name);
    return QString::fromStdString((folder_ / name).string());
  }
  QLineEdit* StatusLine() { return form_.findChild<QLineEdit*>(QStringLiteral("Text4")); }

  // Drags `mime` over the window and drops it; true when the window took it.
  bool Drop(const QMimeData& mime) {
    const QPoint middle = form_.rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form_, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form_, &drop);
    return drop.isAccepted();
  }

  CommandSeams Seams() {
    CommandSeams seams = testing::QuietSeams();
    seams.remember_load_folder = [this](const QString& file) { remembered_.push_back(file); };
    return seams;
  }

  TempFolder folder_;
  QStringList remembered_;
  Form1 form_{Seams(), testing::FolderText(folder_)};
};

TEST_F(Form1DesktopTest, NamedFilesLoadAsOneOpenInNameOrder) {
  const QString b = WriteLog("b.kss", 2);
  const QString a = WriteLog("A.kss", 3);
  form_.OpenLogFiles({b, a});

  EXPECT_EQ(form_.Files().paths, (QStringList{a, b}));
  EXPECT_EQ(form_.Files().CurrentFile, b);
  EXPECT_EQ(form_.Frames().FrameCount(), 5);
  EXPECT_EQ(StatusLine()->text(), b);
  EXPECT_EQ(form_.SelectedChannel(), 3);
  EXPECT_EQ(remembered_, QStringList{b});  // for the file dialog's folder
}

TEST_F(Form1DesktopTest, AnUnreadableFileIsToldFromTheStartOfTheStatusLine) {
  const QString missing =
      QString::fromStdString((folder_ / std::string(200, 'x')).string()) + QStringLiteral(".kss");
  form_.OpenLogFiles({missing});

  QLineEdit* status = StatusLine();
  EXPECT_TRUE(status->text().startsWith(missing + QStringLiteral(" could not be read")))
      << status->text().toStdString();
  EXPECT_EQ(status->cursorPosition(), 0);  // the line shows its start, not its end
  EXPECT_EQ(status->toolTip(), status->text());
  EXPECT_EQ(status->accessibleDescription(), status->text());
  EXPECT_EQ(form_.Frames().FrameCount(), 0);
}

TEST_F(Form1DesktopTest, DroppedLogFilesLoadAsOneOpen) {
  const QString b = WriteLog("b.kss", 2);
  const QString a = WriteLog("a.kss", 4);

  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/pass.kss"))});
  EXPECT_FALSE(Drop(web));

  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)});
  ASSERT_TRUE(Drop(files));
  // The load runs once the drop has returned.
  ASSERT_TRUE(QTest::qWaitFor([this] { return form_.Frames().FrameCount() == 6; }));
  EXPECT_EQ(form_.Files().paths, (QStringList{a, b}));
  EXPECT_EQ(form_.Files().CurrentFile, b);
}

TEST_F(Form1DesktopTest, OpenRecentOffersTheLastEightLoadsNewestFirst) {
  QSettings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder"))
      .remove(QStringLiteral("recent_loads"));
  QStringList logs;
  for (int n = 1; n <= 9; ++n) {
    logs << WriteLog(std::string("p").append(std::to_string(n)).append(".kss"), 1);
    form_.OpenLogFiles({logs.back()});
  }
  const QString a = WriteLog("a.kss", 1);
  form_.OpenLogFiles({a, logs[0]});
  form_.OpenLogFiles({QString::fromStdString((folder_ / "gone.kss").string())});

  auto* recent = form_.findChild<QMenu*>(QStringLiteral("MenuFileOpenRecent"));
  ASSERT_NE(recent, nullptr);
  QStringList texts;
  for (QAction* item : recent->actions()) texts << item->text();
  EXPECT_EQ(texts, (QStringList{"&1 p1.kss and 1 more", "&2 p9.kss", "&3 p8.kss", "&4 p7.kss",
                                "&5 p6.kss", "&6 p5.kss", "&7 p4.kss", "&8 p3.kss"}))
      << "a load that found no log is not offered";

  form_.findChild<QAction*>(QStringLiteral("MenuFileRecent1"))->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form_.Files().paths == QStringList{a, logs[0]}; }));
  EXPECT_EQ(form_.Frames().FrameCount(), 2);
  form_.findChild<QAction*>(QStringLiteral("MenuFileRecent4"))->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form_.Files().paths == QStringList{logs[6]}; }));
  EXPECT_EQ(recent->actions().front()->text(), "&1 p7.kss") << "now the newest";
}

// The first pixel row, from the top, that is not the window colour in
// column `x` of `image`.
int FirstLineBelowTop(const QImage& image, int x) {
  for (int y = 0; y < image.height(); ++y) {
    if (image.pixelColor(x, y) != kWindowBackground) return y;
  }
  return -1;
}

TEST_F(Form1DesktopTest, GroupBoxesRunTheirLineThroughTheCaptionAboveTheControls) {
  form_.OpenLogFiles({WriteLog("pass.kss", 3)});  // gives the chart box its caption
  form_.show();
  constexpr int kFirstRowTop = 16;  // the grid's first row and the chart, in either box
  for (const char* name : {"Frame2", "Frame1"}) {
    auto* box = form_.findChild<QGroupBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    const QImage image = box->grab().toImage();
    ASSERT_EQ(image.devicePixelRatio(), 1.0);
    // Right of every control: only the frame line and the inside.
    const int x = image.width() - 5;
    const int line = FirstLineBelowTop(image, x);
    EXPECT_GT(line, 0) << name;
    EXPECT_LT(line, kFirstRowTop - 2) << name;
    for (int y = line + 2; y < image.height() - 3; ++y) {
      ASSERT_EQ(image.pixelColor(x, y), kWindowBackground) << name << " row " << y;
    }
    // The caption interrupts the line a little in from the corner.
    EXPECT_NE(image.pixelColor(2, line), kWindowBackground) << name;
    EXPECT_EQ(image.pixelColor(7, line), kWindowBackground) << name;
  }
}

TEST(InfoWindowLook, VersionLineUsesTheTypefaceOfTheOtherTexts) {
  QPointer<InfoWindow> instance;
  InfoWindow* info = ShowInfoWindow(instance, nullptr);
  const QString title = QFontInfo(info->findChild<QLabel*>("Label1")->font()).family();
  for (const char* name : {"Label2", "Label11"}) {
    EXPECT_EQ(QFontInfo(info->findChild<QLabel*>(name)->font()).family(), title) << name;
  }
  info->close();
}

}  // namespace
}  // namespace zarvo
