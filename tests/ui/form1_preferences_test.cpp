// Edit → Preferences…: the dialog's pages write conf.ini in its own form and
// station.ini, and the window applies them at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <fstream>

#include "share/station_settings.h"
#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"
#include "ui/form1.h"
#include "ui/preferences_dialog.h"
#include "ui/tnc_dialog.h"

namespace zarvo {
namespace {

using testing::ReadAll;
using testing::TempFolder;

// Builds a Form1 whose user conf.ini and station.ini lie in the temporary folder and whose program
// folder is folder_/bin; calling Start again builds a new window that reads what the last one
// saved.
class Form1PreferencesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The record folder is kept in QSettings, outside the temporary folder, so it is removed after
    // each test.
    QSettings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder")).remove(kRecordFolderKey);
  }

  void Start() {
    CommandSeams seams = testing::QuietSeams();
    seams.user_conf_ini_path = [this] { return user_conf_ini_.string(); };
    seams.station_settings_path = [this] { return station_ini_.string(); };
    // Assigning to form_ destroys any earlier window.
    form_ = std::make_unique<Form1>(std::move(seams),
                                    QString::fromStdString((folder_ / "bin").string()));
    form_->show();
  }

  // Opens Preferences and hands back its dialog, shown.
  PreferencesDialog* Open() {
    form_->findChild<QAction*>(QStringLiteral("MenuEditPreferences"))->trigger();
    for (auto* dialog : form_->findChildren<PreferencesDialog*>(QStringLiteral("Preferences"))) {
      if (dialog->isVisible()) return dialog;  // a closed one waits for its delete
    }
    // ADD_FAILURE lets the caller's ASSERT_NE on nullptr end the test.
    ADD_FAILURE() << "no Preferences shown";
    return nullptr;
  }
  template <class T>
  T* In(QWidget* dialog, const char* name) {
    return testing::Find<T>(*dialog, QString::fromLatin1(name));
  }
  // Replaces the text by keystrokes as a user would: select all, delete, then type, so the edit's
  // signals fire as they would for a user.
  static void TypeInto(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  static void ClickOk(QWidget* dialog) {
    // The dialog's OK button, found through its QDialogButtonBox.
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
  }
  QString Status() { return form_->findChild<QLineEdit*>(QStringLiteral("Text4"))->toolTip(); }
  QPushButton* SnapshotButton() {
    return form_->findChild<QPushButton*>(QStringLiteral("Command1"));
  }

  TempFolder folder_;
  // Both files lie under config/zarvo in the temporary folder; the tests create the directory when
  // they need it.
  std::filesystem::path user_conf_ini_ = folder_ / "config" / "zarvo" / "conf.ini";
  std::filesystem::path station_ini_ = folder_ / "config" / "zarvo" / "station.ini";
  std::unique_ptr<Form1> form_;
};

// The user's conf.ini starts with a comment, a key the dialog does not own, lower-case keys, a
// blank line and one CRLF line; after OK all those lines stay, owned keys come back in upper case
// and every line ends in CRLF.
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
  // Four pages, listed as the rows of PrefPages.
  EXPECT_EQ(In<QListWidget>(dialog, "PrefPages")->count(), 4);
  TypeInto(In<QLineEdit>(dialog, "PrefImageFolder"), shots);
  // Space toggles the box, here from shown to hidden.
  QTest::keyClick(In<QCheckBox>(dialog, "PrefShowSnapshotButton"), Qt::Key_Space);
  In<QComboBox>(dialog, "PrefConverter")->setCurrentIndex(1);  // the own writer
  // Row 1 holds the record folder field.
  In<QListWidget>(dialog, "PrefPages")->setCurrentRow(1);
  TypeInto(In<QLineEdit>(dialog, "PrefRecordFolder"), logs);
  ClickOk(dialog);

  // IMAGE_PATH gains a trailing '/' and CONVERTER is appended empty, which is how index 1 is
  // saved.
  EXPECT_EQ(ReadAll(user_conf_ini_),
            "# my settings\r\nCOLOR = red\r\nSCREENSHOT = NO\r\n\r\nIMAGE_PATH = " +
                shots.toStdString() + "/\r\nCONVERTER =\r\n");
  EXPECT_EQ(Status(), "Preferences saved in " + QString::fromStdString(user_conf_ini_.string()));
  EXPECT_FALSE(std::filesystem::exists(station_ini_)) << "its page was not changed";
  EXPECT_FALSE(SnapshotButton()->isVisible());
  EXPECT_EQ(form_->ImagePath(), shots + "/");
  // The record folder is kept through RememberedRecordFolder, not in conf.ini.
  EXPECT_EQ(RememberedRecordFolder(), logs);

  // What was saved is what the dialog shows next time, and what a new window reads.
  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(In<QLineEdit>(dialog, "PrefImageFolder")->text(), shots + "/");
  EXPECT_FALSE(In<QCheckBox>(dialog, "PrefShowSnapshotButton")->isChecked());
  EXPECT_EQ(In<QComboBox>(dialog, "PrefConverter")->currentIndex(), 1);
  // reject closes without saving; Start then builds a new window that reads conf.ini anew.
  dialog->reject();
  Start();
  EXPECT_FALSE(SnapshotButton()->isVisible());
  EXPECT_EQ(form_->ImagePath(), shots + "/");
}

// With no conf.ini, the image folder field is empty and its placeholder is the default folder less
// its trailing '/'.
TEST_F(Form1PreferencesTest, WithNoConfIniAnywhereWritesTheUsersAndAnEmptyFolderIsTheDefault) {
  std::filesystem::create_directories(folder_ / "bin");
  Start();
  const QString default_folder = form_->ImagePath();
  PreferencesDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  QLineEdit* folder = In<QLineEdit>(dialog, "PrefImageFolder");
  EXPECT_TRUE(folder->text().isEmpty());
  EXPECT_EQ(folder->placeholderText() + "/", default_folder);
  // Index 2 takes an outside converter, named in PrefConverterProgram.
  In<QComboBox>(dialog, "PrefConverter")->setCurrentIndex(2);
  TypeInto(In<QLineEdit>(dialog, "PrefConverterProgram"), QStringLiteral("convert"));
  ClickOk(dialog);

  // Only the user's conf.ini is written, none beside the program in bin, and an empty folder is
  // not written as IMAGE_PATH.
  EXPECT_EQ(ReadAll(user_conf_ini_), "SCREENSHOT = YES\r\nCONVERTER = convert\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "bin" / "conf.ini"));
  // The empty field keeps the default folder in force.
  EXPECT_EQ(form_->ImagePath(), default_folder);
  EXPECT_EQ(RememberedRecordFolder(), DefaultRecordFolder()) << "left as it was: not pinned";
}

// Rows of PrefPages: the station page and the alerts page.
constexpr int kStationPage = 2;
constexpr int kAlertsPage = 3;

// station.ini readable by all (0644) and holding a password is shown on the station page; after OK
// it is rewritten in full with every section and default, and its mode becomes 0600, for its owner
// alone.
TEST_F(Form1PreferencesTest, StationPageShowsStationIniAndOkWritesItForItsOwnerAlone) {
  std::filesystem::create_directories(station_ini_.parent_path());
  std::ofstream(station_ini_) << "[station]\ncallsign = DL1ABC\nlatitude = 49.73145\n"
                                 "longitude = 8.95564\n[influx]\nenabled = yes\n"
                                 "user = station\npassword = s3cret-pw\n";
  ::chmod(station_ini_.c_str(), 0644);
  Start();
  PreferencesDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  In<QListWidget>(dialog, "PrefPages")->setCurrentRow(kStationPage);
  EXPECT_EQ(In<QLineEdit>(dialog, "PrefCallsign")->text(), "DL1ABC");
  EXPECT_EQ(In<QLineEdit>(dialog, "PrefLatitude")->text(), "49.73145");
  EXPECT_EQ(In<QLineEdit>(dialog, "PrefLongitude")->text(), "8.95564");
  // The file has no [sids] section, so its box is unchecked; the InfluxDB url, missing too, shows
  // its default.
  EXPECT_FALSE(In<QCheckBox>(dialog, "PrefSidsEnabled")->isChecked());
  EXPECT_TRUE(In<QCheckBox>(dialog, "PrefInfluxEnabled")->isChecked());
  EXPECT_EQ(In<QLineEdit>(dialog, "PrefInfluxUrl")->text(), "http://127.0.0.1:8086");
  QLineEdit* password = In<QLineEdit>(dialog, "PrefInfluxPassword");
  EXPECT_EQ(password->text(), "s3cret-pw");
  // The password field hides what it holds.
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);

  TypeInto(In<QLineEdit>(dialog, "PrefCallsign"), QStringLiteral("DL1ABC/P"));
  ClickOk(dialog);

  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(ReadAll(station_ini_),
            "[station]\ncallsign = DL1ABC/P\nlatitude = 49.73145\nlongitude = 8.95564\n\n"
            "[sids]\nenabled = no\nurl =\nnorad_id =\n\n"
            "[influx]\nenabled = yes\nurl = http://127.0.0.1:8086\ndatabase = zarvo\n"
            "user = station\npassword = s3cret-pw\n");
  struct stat status {};
  ASSERT_EQ(::stat(station_ini_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // Both files were written, so the status names both.
  EXPECT_EQ(Status(), "Preferences saved in " + QString::fromStdString(user_conf_ini_.string()) +
                          " and " + QString::fromStdString(station_ini_.string()));
}

// The altitude and the orbit have no field on the page: OK writes them back as they were.
TEST_F(Form1PreferencesTest, StationPageKeepsWhatItHasNoFieldFor) {
  std::filesystem::create_directories(station_ini_.parent_path());
  std::ofstream(station_ini_) << "[station]\ncallsign = DL1ABC\nlatitude = 49.73145\n"
                                 "longitude = 8.95564\naltitude = 140\n"
                                 "[orbit]\nnorad_id = 99913\nelements_url = http://e.example/t\n";
  Start();
  PreferencesDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  In<QListWidget>(dialog, "PrefPages")->setCurrentRow(kStationPage);
  TypeInto(In<QLineEdit>(dialog, "PrefCallsign"), QStringLiteral("DL1ABC/P"));
  ClickOk(dialog);

  EXPECT_EQ(ReadAll(station_ini_),
            "[station]\ncallsign = DL1ABC/P\nlatitude = 49.73145\nlongitude = 8.95564\n"
            "altitude = 140.00000\n\n"
            "[sids]\nenabled = no\nurl =\nnorad_id =\n\n"
            "[influx]\nenabled = no\nurl = http://127.0.0.1:8086\ndatabase = zarvo\n"
            "user =\npassword =\n\n"
            "[orbit]\nnorad_id = 99913\nelements_url = http://e.example/t\n");
}

// The Alerts page writes [alerts] and shows it back; its test alert goes
// out through the command typed, before OK, while the dialog stays usable.
TEST_F(Form1PreferencesTest, AlertsPageWritesStationIniAndSendsATestAlert) {
  std::filesystem::create_directories(station_ini_.parent_path());
  std::ofstream(station_ini_) << "[station]\ncallsign = DL1ABC\n";
  const std::filesystem::path script = folder_ / "on-alert";
  const std::filesystem::path heard = folder_ / "heard";
  std::ofstream(script) << "#!/bin/sh\nenv | grep '^ZARVO_' | sort > " << heard.string() << "\n";
  // owner_all makes the script executable by its owner.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  Start();
  PreferencesDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  In<QListWidget>(dialog, "PrefPages")->setCurrentRow(kAlertsPage);
  // Each Space toggles a box from its default: missed pass off, AOS on, desktop off.
  QTest::keyClick(In<QCheckBox>(dialog, "PrefAlertMissedPass"), Qt::Key_Space);
  QTest::keyClick(In<QCheckBox>(dialog, "PrefAlertAos"), Qt::Key_Space);
  QTest::keyClick(In<QCheckBox>(dialog, "PrefAlertDesktop"), Qt::Key_Space);
  TypeInto(In<QLineEdit>(dialog, "PrefAlertCommand"), QString::fromStdString(script.string()));
  TypeInto(In<QLineEdit>(dialog, "PrefAlertWebhook"),
           QStringLiteral("https://hooks.example.org/T0KEN"));
  // The webhook field hides its text; the label beside it shows only the host.
  EXPECT_EQ(In<QLineEdit>(dialog, "PrefAlertWebhook")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(In<QLabel>(dialog, "PrefAlertWebhookHost")->text(), "posts to hooks.example.org");
  TypeInto(In<QLineEdit>(dialog, "PrefAlertSilence"), QStringLiteral("45"));
  // A decimal comma is taken: "2,5" is stored as 2.5 and shown back as "2.5".
  TypeInto(In<QLineEdit>(dialog, "PrefAlertAosLead"), QStringLiteral("2,5"));

  QTest::mouseClick(In<QPushButton>(dialog, "PrefAlertTest"), Qt::LeftButton);
  // Two waits, since the file may exist before the script has written to it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(heard); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ReadAll(heard).empty(); }, 5000));
  EXPECT_NE(ReadAll(heard).find("ZARVO_EVENT=test\nZARVO_STATION=DL1ABC\n"), std::string::npos)
      << ReadAll(heard);
  ClickOk(dialog);

  StationSettings::Alerts want;
  // The kinds left checked after the toggles; missed pass is not among them.
  want.events = "limit, aos, silence, sharing";
  want.desktop = false;
  want.command = script.string();
  want.webhook = "https://hooks.example.org/T0KEN";
  want.aos_lead_minutes = 2.5;
  want.silence_minutes = 45;
  EXPECT_EQ(ReadStationSettings(station_ini_.string()).settings.alerts, want);

  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(In<QCheckBox>(dialog, "PrefAlertAos")->isChecked());
  EXPECT_FALSE(In<QCheckBox>(dialog, "PrefAlertMissedPass")->isChecked());
  EXPECT_FALSE(In<QCheckBox>(dialog, "PrefAlertDesktop")->isChecked());
  EXPECT_EQ(In<QLineEdit>(dialog, "PrefAlertAosLead")->text(), "2.5");
  // No minimum elevation was typed, so the field stays empty.
  EXPECT_TRUE(In<QLineEdit>(dialog, "PrefAlertMinElevation")->text().isEmpty());
  dialog->reject();
}

// OK with problems on the station page keeps the dialog open on that page, lists every problem and
// writes neither file.
TEST_F(Form1PreferencesTest, OkWithSharingProblemsKeepsTheDialogOpenAndTellsThem) {
  Start();
  PreferencesDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  In<QListWidget>(dialog, "PrefPages")->setCurrentRow(kStationPage);
  QTest::keyClick(In<QCheckBox>(dialog, "PrefSidsEnabled"), Qt::Key_Space);
  QTest::keyClick(In<QCheckBox>(dialog, "PrefInfluxEnabled"), Qt::Key_Space);
  // A url that holds a user and password is refused; the problems label names this without
  // repeating the password.
  TypeInto(In<QLineEdit>(dialog, "PrefInfluxUrl"), QStringLiteral("http://me:s3cret-pw@db:8086"));
  TypeInto(In<QLineEdit>(dialog, "PrefInfluxPassword"), QStringLiteral("s3cret-pw"));
  // Leaving the station page shows that OK brings the dialog back to it.
  In<QListWidget>(dialog, "PrefPages")->setCurrentRow(0);
  ClickOk(dialog);

  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(In<QListWidget>(dialog, "PrefPages")->currentRow(), kStationPage);
  QLabel* problems = In<QLabel>(dialog, "PrefStationProblems");
  EXPECT_TRUE(problems->isVisible());
  EXPECT_EQ(problems->text(),
            "• the callsign is not set\n"
            "• the position is not set: give the latitude and longitude, or a locator\n"
            "• the SiDS url is not set\n"
            "• the SiDS NORAD ID is not set\n"
            "• the InfluxDB url holds a user and password: put the user and password in their "
            "own fields");
  // No label in the dialog may show the password typed.
  for (const QLabel* label : dialog->findChildren<QLabel*>()) {
    EXPECT_FALSE(label->text().contains(QStringLiteral("s3cret-pw")))
        << label->text().toStdString();
  }
  EXPECT_FALSE(std::filesystem::exists(station_ini_));
  EXPECT_FALSE(std::filesystem::exists(user_conf_ini_));

  TypeInto(In<QLineEdit>(dialog, "PrefCallsign"), QStringLiteral("N0CALL"));
  // A locator stands in for latitude and longitude.
  TypeInto(In<QLineEdit>(dialog, "PrefLocator"), QStringLiteral("JN49fr"));
  TypeInto(In<QLineEdit>(dialog, "PrefSidsUrl"), QStringLiteral("https://sids.example/"));
  TypeInto(In<QLineEdit>(dialog, "PrefNoradId"), QStringLiteral("99999"));
  TypeInto(In<QLineEdit>(dialog, "PrefInfluxUrl"), QStringLiteral("http://db:8086"));
  ClickOk(dialog);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(ReadAll(station_ini_).starts_with("[station]\ncallsign = N0CALL\n"));
}

TEST_F(Form1PreferencesTest, AFaultyStationIniIsToldAndLeftAsItIs) {
  std::filesystem::create_directories(station_ini_.parent_path());
  // A repeated callsign key makes the file faulty; it also enables [sids].
  const std::string faulty = "[station]\ncallsign = A\ncallsign = B\n[sids]\nenabled = yes\n";
  std::ofstream(station_ini_) << faulty;
  Start();
  EXPECT_TRUE(Status().startsWith(QString::fromStdString(station_ini_.string()) +
                                  " line 3: callsign is given a second time"))
      << Status().toStdString();

  PreferencesDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // The faulty file is not applied, so the dialog shows the defaults.
  EXPECT_FALSE(In<QCheckBox>(dialog, "PrefSidsEnabled")->isChecked()) << "the defaults stand";
  ClickOk(dialog);
  // OK leaves the faulty file byte for byte as it was.
  EXPECT_EQ(ReadAll(station_ini_), faulty) << "the user's file is the user's to mend";
}

}  // namespace
}  // namespace zarvo
