// The status area below a window of fixed size, as the main window holds it.
#include "ui/status_area.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

namespace zarvo {
namespace {

constexpr int kWidth = 400;

class StatusAreaTest : public ::testing::Test {
 protected:
  StatusAreaTest() {
    auto* client = new QWidget(&window_);
    client->setFixedSize(kWidth, 100);
    window_.setCentralWidget(client);
    auto* next_pass = new QLabel;
    next_pass->hide();  // no elements: no pass to tell of
    area_ = new StatusArea(kWidth, next_pass, &window_);
    window_.statusBar()->addWidget(area_, 1);
    QObject::connect(area_, &StatusArea::HasNewsChanged, window_.statusBar(),
                     &QStatusBar::setVisible);
    area_->Fit();
    window_.layout()->setSizeConstraint(QLayout::SetFixedSize);
    window_.show();
  }
  QLabel* Line(const char* name) { return area_->findChild<QLabel*>(QString::fromLatin1(name)); }
  // Every line of the label's text lies within it, without blank lines, and
  // it within the window.
  void ExpectReadWhole(const char* name) {
    QLabel* line = Line(name);
    ASSERT_NE(line, nullptr) << name;
    EXPECT_TRUE(line->isVisible()) << name;
    EXPECT_GE(line->height(), line->heightForWidth(line->width())) << name;
    EXPECT_LT(line->height(),
              line->heightForWidth(line->width()) + line->fontMetrics().lineSpacing())
        << name;
    EXPECT_TRUE(window_.rect().contains(QRect(line->mapTo(&window_, QPoint()), line->size())))
        << name;
  }

  QMainWindow window_;
  StatusArea* area_;
};

TEST_F(StatusAreaTest, LongNewsWrapsWithinTheWindowsWidthAndIsReadWhole) {
  EXPECT_FALSE(window_.statusBar()->isVisible()) << "nothing to tell";
  const QString reception = QString("connected to 127.0.0.1:8001; ").repeated(6) +
                            "1205 packets, the last at 2026-12-13 06:12:04 UTC, 0 s ago";
  const QString news =
      QString("-Z Panel Temp yellow: 13.65 C above 13.50 at 06:12:04 UTC ").repeated(4);
  area_->ShowReception(reception);
  area_->ShowLimitNews(news);
  QTest::qWait(50);  // the layouts settle in the event loop
  EXPECT_TRUE(window_.statusBar()->isVisible());
  EXPECT_EQ(window_.width(), kWidth) << "the lines wrap, the window keeps its width";
  EXPECT_EQ(Line("ReceptionState")->text(), reception);
  EXPECT_EQ(Line("LimitNews")->text(), news);
  ExpectReadWhole("ReceptionState");
  ExpectReadWhole("LimitNews");

  area_->ShowLimitNews(QString());  // seen: the reception's line stays where it was
  QTest::qWait(50);
  EXPECT_TRUE(Line("LimitNews")->isVisible());
  ExpectReadWhole("ReceptionState");
  area_->ShowReception(QString());
  QTest::qWait(50);
  EXPECT_FALSE(window_.statusBar()->isVisible());
}

}  // namespace
}  // namespace zarvo
