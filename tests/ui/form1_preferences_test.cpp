// Edit → Preferences…: the dialog's pages write conf.ini in its own form and
// the window applies them at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <fstream>

#include "support/kiss_log_builder.h"
#include "ui/form1.h"
#include "ui/preferences_dialog.h"
#include "ui/tnc_dialog.h"

namespace zarvo {
namespace {

using testing::ReadAll;
using testing::TempFolder;

class Form1PreferencesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    QSettings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder")).remove(kRecordFolderKey);
  }

  void Start() {
    form_ = std::make_unique<Form1>(
        CommandSeams{
            .choose_log_files = [] { return std::optional<QStringList>(); },
            .show_message = [](const MessageRequest&) {},
            .process_pending_events = [] {},
            .start_detached = {},
            .user_conf_ini_path = [this] { return user_conf_ini_.string(); },
        },
        QString::fromStdString((folder_ / "bin").string()));
    form_->show();
  }

  // Opens Preferences and hands back its dialog, shown.
  PreferencesDialog* Open() {
    form_->findChild<QAction*>(QStringLiteral("MenuEditPreferences"))->trigger();
    for (auto* dialog : form_->findChildren<PreferencesDialog*>(QStringLiteral("Preferences"))) {
      if (dialog->isVisible()) return dialog;  // a closed one waits for its delete
    }
    ADD_FAILURE() << "no Preferences shown";
    return nullptr;
  }
  template <class T>
  T* In(QWidget* dialog, const char* name) {
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  static void TypeInto(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  static void ClickOk(QWidget* dialog) {
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
  }
  QString Status() { return form_->findChild<QLineEdit*>(QStringLiteral("Text4"))->toolTip(); }
  QPushButton* SnapshotButton() {
    return form_->findChild<QPushButton*>(QStringLiteral("Command1"));
  }

  TempFolder folder_;
  std::filesystem::path user_conf_ini_ = folder_ / "config" / "zarvo" / "conf.ini";
  std::unique_ptr<Form1> form_;
};

TEST_F(Form1PreferencesTest, WritesTheUsersConfIniKeepingItsOtherLinesAndAppliesAtOnce) {
  std::filesystem::create_directories(folder_ / "bin");
  std::filesystem::create_directories(user_conf_ini_.parent_path());
  std::ofstream(user_conf_ini_, std::ios::binary)
      << "# my settings\nCOLOR = red\nscreenshot = yes\n\nIMAGE_PATH = /old/\r\n";
  Start();
  const QString shots = QString::fromStdString((folder_ / "shots").string());
  const QString logs = QString::fromStdString((folder_ / "logs").string());

  PreferencesDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(In<QListWidget>(dialog, "PrefPages")->count(), 2);
  TypeInto(In<QLineEdit>(dialog, "PrefImageFolder"), shots);
  QTest::keyClick(In<QCheckBox>(dialog, "PrefShowSnapshotButton"), Qt::Key_Space);
  In<QComboBox>(dialog, "PrefConverter")->setCurrentIndex(1);  // the own writer
  In<QListWidget>(dialog, "PrefPages")->setCurrentRow(1);
  TypeInto(In<QLineEdit>(dialog, "PrefRecordFolder"), logs);
  ClickOk(dialog);

  EXPECT_EQ(ReadAll(user_conf_ini_),
            "# my settings\r\nCOLOR = red\r\nSCREENSHOT = NO\r\n\r\nIMAGE_PATH = " +
                shots.toStdString() + "/\r\nCONVERTER =\r\n");
  EXPECT_EQ(Status(), "Preferences saved in " + QString::fromStdString(user_conf_ini_.string()));
  EXPECT_FALSE(SnapshotButton()->isVisible());
  EXPECT_EQ(form_->ImagePath(), shots + "/");
  EXPECT_EQ(RememberedRecordFolder(), logs);

  // What was saved is what the dialog shows next time, and what a new window reads.
  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(In<QLineEdit>(dialog, "PrefImageFolder")->text(), shots + "/");
  EXPECT_FALSE(In<QCheckBox>(dialog, "PrefShowSnapshotButton")->isChecked());
  EXPECT_EQ(In<QComboBox>(dialog, "PrefConverter")->currentIndex(), 1);
  dialog->reject();
  Start();
  EXPECT_FALSE(SnapshotButton()->isVisible());
  EXPECT_EQ(form_->ImagePath(), shots + "/");
}

TEST_F(Form1PreferencesTest, WithNoConfIniAnywhereWritesTheUsersAndAnEmptyFolderIsTheDefault) {
  std::filesystem::create_directories(folder_ / "bin");
  Start();
  const QString default_folder = form_->ImagePath();
  PreferencesDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  QLineEdit* folder = In<QLineEdit>(dialog, "PrefImageFolder");
  EXPECT_TRUE(folder->text().isEmpty());
  EXPECT_EQ(folder->placeholderText() + "/", default_folder);
  In<QComboBox>(dialog, "PrefConverter")->setCurrentIndex(2);
  TypeInto(In<QLineEdit>(dialog, "PrefConverterProgram"), QStringLiteral("convert"));
  ClickOk(dialog);

  EXPECT_EQ(ReadAll(user_conf_ini_), "SCREENSHOT = YES\r\nCONVERTER = convert\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "bin" / "conf.ini"));
  EXPECT_EQ(form_->ImagePath(), default_folder);
  EXPECT_EQ(RememberedRecordFolder(), DefaultRecordFolder()) << "left as it was: not pinned";
}

}  // namespace
}  // namespace zarvo
