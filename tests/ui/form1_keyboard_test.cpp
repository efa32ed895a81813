// The window by keyboard: menu mnemonics and shortcuts, the frame keys in the
// grid, Tab to the frame selector, F1 and Escape for the Info window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"
#include "ui/form1.h"
#include "ui/info_window.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::TempFolder;

// The window is shown and made active before each test, because key clicks, Alt mnemonics and
// shortcuts only reach an active window.
class Form1KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.show();
    form_.activateWindow();
    // An ASSERT in SetUp stops the test, so no key is sent to an inactive window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  }

  template <class T>
  T* Find(const char* name) {
    return testing::Find<T>(form_, QString::fromLatin1(name));
  }
  QScrollBar* Selector() { return Find<QScrollBar>("HScroll1"); }
  // Each call overwrites pass.kss and opens it through the menu with the given frame count.
  void Load(int frames) {
    KissLogBuilder().Pass(frames).WriteTo(folder_ / "pass.kss");
    chosen_ = QStringList{QString::fromStdString((folder_ / "pass.kss").string())};
    Find<QAction>("MenuFileOpen")->trigger();
  }
  // Returns the first visible InfoWindow among the top-level windows, or null when none is shown;
  // null is how a test sees that Escape closed it.
  static InfoWindow* ShownInfoWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* info = qobject_cast<InfoWindow*>(widget); info && info->isVisible()) return info;
    }
    return nullptr;
  }

  CommandSeams Seams() {
    CommandSeams seams = testing::QuietSeams();
    // Counts chooser openings, so Ctrl+O can be checked without a real dialog.
    seams.choose_log_files = [this]() {
      ++open_dialogs_;
      return chosen_;
    };
    return seams;
  }

  TempFolder folder_;
  std::optional<QStringList> chosen_;
  int open_dialogs_ = 0;
  Form1 form_{Seams(), testing::FolderText(folder_)};
};

TEST_F(Form1KeyboardTest, FrameKeysStepTheSelectorWhereverTheFocusIsInTheGrid) {
  Load(30);
  struct Step {
    Qt::Key key;
    int want;
  };
  // Right and Left step by 1 and PageDown and PageUp by 10, clamped to 1..30: from 22, PageDown
  // stops at 30, Right stays at 30, PageUp gives 20, and Left at 1 stays at 1.
  const Step steps[] = {{Qt::Key_Right, 2},     {Qt::Key_Right, 3},     {Qt::Key_Left, 2},
                        {Qt::Key_PageDown, 12}, {Qt::Key_PageDown, 22}, {Qt::Key_PageDown, 30},
                        {Qt::Key_Right, 30},    {Qt::Key_PageUp, 20},   {Qt::Key_Home, 1},
                        {Qt::Key_Left, 1},      {Qt::Key_End, 30}};
  // The focus sits on a radio button, a grid box, the grid's group box and the selector itself,
  // and the keys must act the same from each.
  for (const char* name : {"Option1_5", "Text1_7", "Frame2", "HScroll1"}) {
    auto* focus = Find<QWidget>(name);
    // Each focus starts again from frame 1, so the same expected values hold in every round.
    Selector()->setValue(1);
    for (const Step& step : steps) {
      QTest::keyClick(focus, step.key);
      EXPECT_EQ(Selector()->value(), step.want) << name << " key " << std::hex << step.key;
    }
    EXPECT_EQ(Find<QLineEdit>("Text2")->text(), "#30 / 30") << name;
  }
  EXPECT_EQ(form_.SelectedChannel(), 3) << "the arrows move no channel choice";
  EXPECT_TRUE(Find<QRadioButton>("Option1_3")->isChecked());
}

TEST_F(Form1KeyboardTest, TabReachesTheFrameSelector) {
  Load(3);
  Find<QRadioButton>("Option1_3")->setFocus();
  // At most 50 Tabs, so the loop ends even if the selector is not in the tab chain; the ASSERT
  // then reports it.
  for (int tab = 0; tab < 50 && QApplication::focusWidget() != Selector(); ++tab) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  ASSERT_EQ(QApplication::focusWidget(), Selector());
  QTest::keyClick(Selector(), Qt::Key_End);
  EXPECT_EQ(Selector()->value(), 3);
}

TEST_F(Form1KeyboardTest, MenusOpenWithAltAndCommandsByTheirShortcuts) {
  // Each menu must open from its Alt mnemonic; closing it lets the next key reach the window.
  for (const auto& [key, name] :
       {std::pair{Qt::Key_F, "MnuFile"}, std::pair{Qt::Key_T, "MnuSettings"},
        std::pair{Qt::Key_E, "MnuEdit"}}) {
    auto* menu = Find<QMenu>(name);
    QTest::keyClick(&form_, key, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << name;
    menu->close();
  }
  QTest::keyClick(&form_, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(open_dialogs_, 1);
  // The spy counts triggered signals, so the check sees that Ctrl+Q reached the exit action.
  QSignalSpy exits(Find<QAction>("MenuFileExit"), &QAction::triggered);
  QTest::keyClick(&form_, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(exits.count(), 1);
}

TEST_F(Form1KeyboardTest, F1AndAltIOpenTheInfoWindowAndEscapeClosesIt) {
  for (const auto& [key, modifier] :
       {std::pair{Qt::Key_F1, Qt::NoModifier}, std::pair{Qt::Key_I, Qt::AltModifier}}) {
    QTest::keyClick(&form_, key, modifier);
    InfoWindow* info = ShownInfoWindow();
    ASSERT_NE(info, nullptr) << std::hex << key;
    QTest::keyClick(info, Qt::Key_Escape);
    EXPECT_EQ(ShownInfoWindow(), nullptr) << std::hex << key;
    // Deletes the closed window and then makes the main window active again, so the next round's
    // key reaches it and finds only a new info window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  }
}

}  // namespace
}  // namespace zarvo
