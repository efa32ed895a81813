/*
 * Tests the About-style info window through the one helper that opens it and through its layout.
 * The helper takes a `QPointer` that holds the open window, so it can raise that window instead of
 * making a second one, and so a closed window can be replaced. Closing schedules the window's
 * deletion. The first test therefore flushes deferred deletes at chosen moments to watch that
 * pointer clear. The second test checks the layout, the texts and the picture.
 */
#include "ui/info_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QtTest/QTest>

namespace zarvo {
namespace {

// Counts only visible top-level info windows, so a closed window still waiting for deletion is not
// counted as open.
int OpenInfoWindows() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<InfoWindow*>(widget) != nullptr && widget->isVisible()) ++count;
  }
  return count;
}

// Runs only the queued deferred deletes, so the test decides when a closed window is actually
// destroyed and its `QPointer` goes null.
void RunDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The version and release date the build defines, as the box shows them:
// BuildVersionText().
QString BuildVersionText() {
  // An invalid release date fails the test here rather than yielding empty text. Formatting with
  // the C locale keeps the month abbreviation in English whatever the system locale.
  const QDate release = QDate::fromString(QStringLiteral(ZARVO_RELEASE_DATE), Qt::ISODate);
  EXPECT_TRUE(release.isValid()) << ZARVO_RELEASE_DATE;
  return QStringLiteral("Version " ZARVO_VERSION "    (%1)")
      .arg(QLocale::c().toString(release, QStringLiteral("dd MMM yyyy")));
}

TEST(InfoWindow, OneWindowRaisedWhileOpenAndMadeAnewAfterClose) {
  QWidget main_window;
  main_window.show();
  QPointer<InfoWindow> instance;

  InfoWindow* first = ShowInfoWindow(instance, &main_window);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(instance, first);
  EXPECT_TRUE(first->isVisible());

  // The main window is activated first so that the next call's raising is observable. Activation
  // goes through the window system, hence the waits.
  main_window.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main_window; }));
  EXPECT_EQ(ShowInfoWindow(instance, &main_window), first);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == first; }));
  EXPECT_EQ(OpenInfoWindows(), 1);

  first->close();
  RunDeferredDeletes();
  EXPECT_TRUE(instance.isNull());  // closing unloads it

  InfoWindow* again = ShowInfoWindow(instance, &main_window);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isVisible());
  EXPECT_EQ(again->findChild<QLabel*>("Label2")->text(), BuildVersionText());
  EXPECT_EQ(OpenInfoWindows(), 1);

  // Chosen again before the closed window is gone: a new one, which survives
  // the delete of the old.
  again->close();
  // The new window is opened before the old one's deferred delete has run. The flush below must
  // then delete only the old one.
  InfoWindow* third = ShowInfoWindow(instance, &main_window);
  RunDeferredDeletes();
  ASSERT_FALSE(instance.isNull());
  EXPECT_EQ(instance, third);
  EXPECT_TRUE(third->isVisible());
  EXPECT_EQ(OpenInfoWindows(), 1);
  third->close();
  RunDeferredDeletes();
}

TEST(InfoWindow, ShowsNameVersionPictureAndDisclaimer) {
  InfoWindow info;
  EXPECT_EQ(info.objectName(), "Info");
  EXPECT_EQ(info.windowTitle(), "Info");
  EXPECT_EQ(info.size(), QSize(591, 283));
  EXPECT_FALSE(info.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(info.windowFlags() & Qt::WindowMaximizeButtonHint);

  struct Row {
    const char* name;
    QRect want_geometry;
  };
  // Geometries are relative to each widget's parent: Label2 sits inside Frame1, so its (8, 16)
  // lies within the box.
  const Row rows[] = {
      {"Label1", QRect(8, 8, 265, 25)},    {"Frame1", QRect(8, 96, 225, 41)},
      {"Label2", QRect(8, 16, 209, 17)},   {"Image1", QRect(288, 0, 300, 172)},
      {"Label11", QRect(8, 192, 569, 81)},
  };
  for (const Row& row : rows) {
    auto* control = info.findChild<QWidget*>(row.name);
    ASSERT_NE(control, nullptr) << row.name;
    EXPECT_EQ(control->geometry(), row.want_geometry) << row.name;
    EXPECT_FALSE(control->accessibleName().isEmpty()) << row.name;
  }

  EXPECT_EQ(info.findChild<QLabel*>("Label1")->text(), "ZARVO FM Telemetry Decoder");
  auto* version_box = info.findChild<QGroupBox*>("Frame1");
  EXPECT_TRUE(version_box->title().isEmpty());
  EXPECT_EQ(version_box->findChild<QLabel*>("Label2")->text(), BuildVersionText());
  EXPECT_EQ(info.findChild<QLabel*>("Image1")->pixmap().size(), QSize(300, 172));
  const QString disclaimer = info.findChild<QLabel*>("Label11")->text();
  // Equal to its own upper-case form means the disclaimer is written entirely in capitals.
  EXPECT_EQ(disclaimer, disclaimer.toUpper());
  EXPECT_TRUE(disclaimer.contains("\"AS IS\""));
  EXPECT_TRUE(disclaimer.contains("LIABLE"));
}

}  // namespace
}  // namespace zarvo
