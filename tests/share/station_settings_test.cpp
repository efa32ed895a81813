/*
 * Tests reading, writing and checking station.ini. ParseStationSettings works on text,
 * ReadStationSettings and WriteStationSettings on real files in temporary folders, and
 * LocatorPosition, PositionOf and SharingProblems on values. Most tests are tables whose rows
 * start from default StationSettings or from ReadyStation and compare whole structs, so a field
 * set by mistake also fails. Parse faults are expected as the path, " line ", the line number and
 * a reason, with the settings left at their defaults. The writing tests read each file back, so
 * what WriteStationSettings puts out must parse to the same settings.
 */
#include "share/station_settings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/child_process.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

// Only a name to put in messages; the parse tests never open it.
constexpr const char* kPath = "/home/u/.config/zarvo/station.ini";

// A station that may share, with both destinations set up but off.
StationSettings ReadyStation() {
  StationSettings settings;
  settings.callsign = "N0CALL";
  settings.latitude = 49.73145;
  settings.longitude = 8.95564;
  // Both enabled flags stay false, and the SharingProblems tests set them. The InfluxDB URL and
  // database keep their defaults.
  settings.sids.url = "https://sids.example.org/api/telemetry/";
  settings.sids.norad_id = "99999";
  settings.influx.user = "station";
  settings.influx.password = "s3cret-pw";
  return settings;
}

// Masking st_mode with 07777 keeps the permission, set-id and sticky bits and drops the file type,
// so the result compares directly with 0600. A failed stat is reported, and the masked zero-filled
// mode is still returned.
int ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return static_cast<int>(status.st_mode & 07777);
}

TEST(ParseStationSettings, TakesWhatEachKeySets) {
  struct Case {
    const char* name;
    std::string text;
    std::function<void(StationSettings&)> want;  // changes from the defaults
  };
  // Each row's lambda applies the expected changes to default settings, so every key the text
  // leaves out must keep its default. Booleans take yes, on, true and 1, and no, off, false and 0,
  // in any case. A leading + on a number is accepted. An empty value clears a string and leaves
  // latitude at its unset default.
  const Case cases[] = {
      {"every key",
       "[station]\ncallsign = DL1ABC/P\nlatitude = -33.5\nlongitude = +151.25\nlocator = QF56\n"
       "[sids]\nenabled = yes\nurl = https://sids.example/t\nnorad_id = 99999\n"
       "[influx]\nenabled = true\nurl = https://influx.example:8086/\ndatabase = sat\n"
       "user = me\npassword = p@ss=word\n",
       [](StationSettings& s) {
         s.callsign = "DL1ABC/P";
         s.latitude = -33.5;
         s.longitude = 151.25;
         s.locator = "QF56";
         s.sids = {true, "https://sids.example/t", "99999"};
         // The InfluxDB aggregate runs enabled, url, database, user, password. The password value
         // keeps every "=" after the first one on its line.
         s.influx = {true, "https://influx.example:8086/", "sat", "me", "p@ss=word"};
       }},
      {"the station's altitude and the orbit",
       "[station]\naltitude = 312.5\n[orbit]\nnorad_id = 43017\n"
       "elements_url = https://elements.example/gp?CATNR=43017\n",
       [](StationSettings& s) {
         s.altitude = 312.5;
         s.orbit = {"43017", "https://elements.example/gp?CATNR=43017"};
       }},
      {"listening and alerts",
       "[listen]\ntnc = 127.0.0.1:8001\nrecord_dir = /var/lib/zarvo\n"
       "[alerts]\nevents = limit, aos\ndesktop = no\ncommand = /usr/local/bin/page-me\n"
       "webhook = https://hooks.example/t0ken\naos_lead_minutes = 5\nmin_elevation = 20.5\n"
       "silence_minutes = 45\n",
       [](StationSettings& s) {
         // The listen fields are tnc, serial and record_dir; serial is expected empty because the
         // text gives none.
         s.listen = {"127.0.0.1:8001", "", "/var/lib/zarvo"};
         // The alert fields run events, kept as one string, then desktop, command and webhook,
         // then the lead minutes, minimum elevation and silence minutes as numbers.
         s.alerts = {
             "limit, aos", false, "/usr/local/bin/page-me", "https://hooks.example/t0ken", 5,
             20.5,         45};
       }},
      {"an empty file", "", [](StationSettings&) {}},
      {"a section left out keeps its defaults", "[sids]\nenabled = on\n",
       [](StationSettings& s) { s.sids.enabled = true; }},
      {"an empty value unsets", "[influx]\nurl =\ndatabase =\n[station]\nlatitude =\n",
       [](StationSettings& s) { s.influx.url = s.influx.database = ""; }},
      {"enabled: 1 and On", "[sids]\nenabled = 1\n[influx]\nenabled = On\n",
       [](StationSettings& s) { s.sids.enabled = s.influx.enabled = true; }},
      {"enabled: NO and false", "[sids]\nenabled = NO\n[influx]\nenabled = false\n",
       [](StationSettings&) {}},
      {"enabled: 0 and off", "[sids]\nenabled = 0\n[influx]\nenabled = off\n",
       [](StationSettings&) {}},
      {"comments, indents, CR LF and a byte order mark",
       "\xEF\xBB\xBF# mine\r\n[station]\r\n  callsign = N0CALL ; me\r\n\r\n  locator = jn49\r\n",
       [](StationSettings& s) {
         // The byte order mark is skipped, CR before LF is dropped, leading blanks are ignored,
         // and " ; me" after a blank is a comment. The locator keeps its lower case.
         s.callsign = "N0CALL";
         s.locator = "jn49";
       }},
  };
  for (const Case& row : cases) {
    StationSettings want;
    row.want(want);
    const StationSettingsRead read = ParseStationSettings(row.text, kPath);
    EXPECT_EQ(read.error, std::nullopt) << row.name;
    EXPECT_EQ(read.settings, want) << row.name;
  }
}

TEST(ParseStationSettings, RefusesTheWholeFileWithTheFirstFaultsLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;  // after "PATH line "
  };
  // Any fault refuses the whole file, so valid keys read before it are not kept. Comment lines
  // count toward line numbers, an empty repeated value still counts as a second time, and numbers
  // are read without regard to locale, so a decimal comma is not a number.
  const Case cases[] = {
      {"key before any section", "callsign = N0CALL\n",
       "1: callsign comes before any [station], [sids], [influx], [orbit], [listen] or [alerts] "
       "heading"},
      {"key twice", "[influx]\nuser = a\n# again\nuser =\n",
       "4: user is given a second time in [influx] (first on line 2)"},
      {"section twice", "[sids]\nenabled = no\n[station]\n[sids]\n",
       "4: [sids] is given a second time (first on line 1)"},
      {"latitude not a number", "[station]\nlatitude = abc\n",
       "2: latitude \"abc\" is not a number"},
      {"decimal comma", "[station]\nlongitude = 8,95\n", "2: longitude \"8,95\" is not a number"},
      {"enabled neither yes nor no", "[sids]\nenabled = maybe\n",
       "2: enabled \"maybe\" is not yes or no"},
      {"line without =", "[station]\ncallsign N0CALL\n",
       "2: expected a [section] heading, key = value or a comment"},
      // libinih's buffer takes 200 bytes with the line feed and a NUL.
      {"line too long", "[station]\ncallsign = " + std::string(188, 'N') + "\n",
       "2: the line is longer than the 198 characters a line may hold"},
  };
  for (const Case& row : cases) {
    const StationSettingsRead read = ParseStationSettings(row.text, kPath);
    // For the long line, "callsign = " is 11 characters, so 11 + 188 = 199 is one more than the
    // 198 allowed.
    EXPECT_EQ(read.error, std::string(kPath) + " line " + row.want) << row.name;
    EXPECT_EQ(read.settings, StationSettings{}) << row.name;
  }
}

// A newer program's station.ini (sections and keys to come) still works
// with this one: what it does not know is told once, ignored and kept.
TEST(StationSettings, KeepAndTellWhatThisVersionDoesNotKnow) {
  // The text holds an unknown key in a known section, an unknown section with an indented key and
  // a value with a ";" straight after a digit, and unknown keys in [sids] and [orbit].
  const std::string newer =
      "[station]\n"
      "callsign = N0CALL\n"
      "elevation = 120\n"
      "\n"
      "[rotator]\n"
      "address = 127.0.0.1:4533; daily\n"
      "  repeat = 6h\n"
      "\n"
      "[sids]\n"
      "enabled = no\n"
      "url = http://x\n"
      "norad = 1\n"
      "[orbit]\n"
      "refresh = 6h\n";
  const std::string ignored =
      " is not known to this version: ignored, and kept when the settings are written";
  // There is one note per unknown key or section, at its line; the keys under an unknown section
  // get none of their own.
  const std::vector<std::string> want_notes = {
      std::string(kPath) + " line 3: \"elevation\" in [station]" + ignored,
      std::string(kPath) + " line 5: [rotator]" + ignored,
      std::string(kPath) + " line 12: \"norad\" in [sids]" + ignored,
      std::string(kPath) + " line 14: \"refresh\" in [orbit]" + ignored,
  };
  const StationSettingsRead read = ParseStationSettings(newer, kPath);
  ASSERT_EQ(read.error, std::nullopt);
  EXPECT_EQ(read.settings.callsign, "N0CALL");
  EXPECT_EQ(read.settings.sids.url, "http://x");
  EXPECT_EQ(read.notes, want_notes);

  const testing::TempFolder folder;
  const std::filesystem::path path = folder / "station.ini";
  std::ofstream(path) << newer;
  StationSettings changed = read.settings;
  changed.callsign = "N1CALL";
  ASSERT_EQ(WriteStationSettings(path.string(), changed), std::nullopt);
  // Known keys are written in their fixed order, and unset ones get empty values. Each unknown key
  // follows the known keys of its section, [influx] is written with its defaults though the file
  // had none, and the unknown section comes last. The indent before repeat is dropped, and the ";"
  // with no blank before it stays in the value.
  EXPECT_EQ(testing::ReadAll(path),
            "[station]\n"
            "callsign = N1CALL\n"
            "latitude =\n"
            "longitude =\n"
            "elevation = 120\n"
            "\n"
            "[sids]\n"
            "enabled = no\n"
            "url = http://x\n"
            "norad_id =\n"
            "norad = 1\n"
            "\n"
            "[influx]\n"
            "enabled = no\n"
            "url = http://127.0.0.1:8086\n"
            "database = zarvo\n"
            "user =\n"
            "password =\n"
            "\n"
            "[orbit]\n"
            "refresh = 6h\n"
            "\n"
            "[rotator]\n"
            "address = 127.0.0.1:4533; daily\n"
            "repeat = 6h\n");
  // Reading the written file back gives the changed settings and the same number of notes, so what
  // was kept is still unknown and still told.
  const StationSettingsRead again = ReadStationSettings(path.string());
  EXPECT_EQ(again.error, std::nullopt);
  EXPECT_EQ(again.settings, changed);
  EXPECT_EQ(again.notes.size(), want_notes.size());
}

TEST(ReadStationSettings, MissingUnreadableAndFaultyFiles) {
  const testing::TempFolder folder;
  const std::string missing = (folder / "station.ini").string();
  const std::string faulty = (folder / "faulty.ini").string();
  std::ofstream(faulty) << "[station]\ncallsign = A\ncallsign = B\n";
  const std::string huge = (folder / "huge.ini").string();
  // 64 << 10 is 65536 semicolons; with the 10-byte heading the file is 65546 bytes, just over the
  // 64 KiB limit.
  std::ofstream(huge) << "[station]\n" << std::string(64 << 10, ';');
  const std::string folder_path = folder.path().string();

  struct Case {
    const char* name;
    std::string path;
    std::optional<std::string> want_error;
    // By default a missing file just yields defaults; kError makes it a fault.
    MissingStationSettings missing = MissingStationSettings::kDefaults;
  };
  const Case cases[] = {
      {"a missing file is no fault", missing, std::nullopt},
      {"a missing file the user named", missing, missing + " does not exist",
       MissingStationSettings::kError},
      {"a folder", folder_path, folder_path + " could not be read: Is a directory"},
      {"faults name the path", faulty,
       faulty + " line 3: callsign is given a second time in [station] (first on line 2)"},
      {"too large", huge, huge + " could not be read: larger than 64 KiB"},
  };
  for (const Case& row : cases) {
    const StationSettingsRead read = ReadStationSettings(row.path, row.missing);
    EXPECT_EQ(read.error, row.want_error) << row.name;
    // Every row, whether it fails or not, leaves the settings at their defaults.
    EXPECT_EQ(read.settings, StationSettings{}) << row.name;
  }
}

TEST(WriteStationSettings, WritesEveryKeyInItsPlace) {
  StationSettings semicolon = ReadyStation();
  semicolon.influx.password = ";pw";
  StationSettings far_out = ReadyStation();
  far_out.latitude = 1e300;
  StationSettings by_locator;
  by_locator.locator = "JN49fr";
  by_locator.sids.enabled = true;
  // by_locator starts from defaults rather than ReadyStation and also empties the InfluxDB url.
  by_locator.influx.url = "";
  StationSettings listening = ReadyStation();
  listening.listen.serial = "/dev/ttyUSB0:9600";
  listening.alerts.min_elevation = 12.5;
  StationSettings with_orbit = ReadyStation();
  with_orbit.altitude = -12;
  with_orbit.orbit.elements_url = "https://elements.example/gp?CATNR=99999";
  struct Case {
    const char* name;
    StationSettings settings;
    std::string want;
  };
  // Each row shows the fixed order of sections and keys. Unset optional numbers and empty strings
  // are written as the key and "=" with nothing after.
  const Case cases[] = {
      {"a position, no locator", ReadyStation(),
       "[station]\ncallsign = N0CALL\nlatitude = 49.73145\nlongitude = 8.95564\n\n"
       "[sids]\nenabled = no\nurl = https://sids.example.org/api/telemetry/\nnorad_id = 99999\n\n"
       "[influx]\nenabled = no\nurl = http://127.0.0.1:8086\ndatabase = zarvo\nuser = station\n"
       "password = s3cret-pw\n"},
      {"a locator, empty values", by_locator,
       "[station]\ncallsign =\nlatitude =\nlongitude =\nlocator = JN49fr\n\n"
       "[sids]\nenabled = yes\nurl =\nnorad_id =\n\n"
       "[influx]\nenabled = no\nurl =\ndatabase = zarvo\nuser =\npassword =\n"},
      // After "= " the ";" would open a comment.
      {"a value that begins with a semicolon", semicolon,
       "[station]\ncallsign = N0CALL\nlatitude = 49.73145\nlongitude = 8.95564\n\n"
       "[sids]\nenabled = no\nurl = https://sids.example.org/api/telemetry/\nnorad_id = 99999\n\n"
       "[influx]\nenabled = no\nurl = http://127.0.0.1:8086\ndatabase = zarvo\nuser = station\n"
       "password =;pw\n"},
      // Refused before sharing, yet kept as given, not cut to a buffer.
      {"a latitude far out of range", far_out,
       "[station]\ncallsign = N0CALL\nlatitude = 1e+300\nlongitude = 8.95564\n\n"
       "[sids]\nenabled = no\nurl = https://sids.example.org/api/telemetry/\nnorad_id = 99999\n\n"
       "[influx]\nenabled = no\nurl = http://127.0.0.1:8086\ndatabase = zarvo\nuser = station\n"
       "password = s3cret-pw\n"},
      // Most stations give neither: written only when given.
      {"an altitude and an address of elements", with_orbit,
       "[station]\ncallsign = N0CALL\nlatitude = 49.73145\nlongitude = 8.95564\n"
       "altitude = -12.00000\n\n"
       "[sids]\nenabled = no\nurl = https://sids.example.org/api/telemetry/\nnorad_id = 99999\n\n"
       "[influx]\nenabled = no\nurl = http://127.0.0.1:8086\ndatabase = zarvo\nuser = station\n"
       "password = s3cret-pw\n\n"
       "[orbit]\nelements_url = https://elements.example/gp?CATNR=99999\n"},
      // Left out while at their defaults, then written whole.
      {"listening and alerts", listening,
       "[station]\ncallsign = N0CALL\nlatitude = 49.73145\nlongitude = 8.95564\n\n"
       "[sids]\nenabled = no\nurl = https://sids.example.org/api/telemetry/\nnorad_id = 99999\n\n"
       "[influx]\nenabled = no\nurl = http://127.0.0.1:8086\ndatabase = zarvo\nuser = station\n"
       "password = s3cret-pw\n\n"
       "[listen]\ntnc =\nserial = /dev/ttyUSB0:9600\nrecord_dir =\n\n"
       "[alerts]\nevents = limit, missed_pass, silence, sharing\ndesktop = yes\ncommand =\n"
       "webhook =\naos_lead_minutes =\nmin_elevation = 12.5\nsilence_minutes =\n"},
  };
  // Every row writes the same path, so each write replaces the previous row's file, and the
  // read-back must equal the settings written.
  const testing::TempFolder folder;
  for (const Case& row : cases) {
    const std::filesystem::path path = folder / "station.ini";
    EXPECT_EQ(WriteStationSettings(path.string(), row.settings), std::nullopt) << row.name;
    EXPECT_EQ(testing::ReadAll(path), row.want) << row.name;
    const StationSettingsRead read = ReadStationSettings(path.string());
    EXPECT_EQ(read.error, std::nullopt) << row.name;
    EXPECT_EQ(read.settings, row.settings) << row.name << ": read back";
  }
}

TEST(WriteStationSettings, LeavesTheFileToItsOwnerAlone) {
  struct Case {
    const char* name;
    std::optional<int> existing_mode;  // of a file there before; none: no file
  };
  const Case cases[] = {
      {"a new file, in a folder made for it", std::nullopt},
      {"a file others could read", 0644},
      {"a file others could write", 0666},
  };
  for (const Case& row : cases) {
    // A fresh folder per row means the first row's config/zarvo folders are made by
    // WriteStationSettings itself.
    const testing::TempFolder folder;
    const std::filesystem::path path = folder / "config" / "zarvo" / "station.ini";
    if (row.existing_mode) {
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << "[station]\n";
      ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(*row.existing_mode)), 0);
    }
    EXPECT_EQ(WriteStationSettings(path.string(), ReadyStation()), std::nullopt) << row.name;
    // Whatever mode the old file had, the written file is 0600: readable and writable only by its
    // owner.
    EXPECT_EQ(ModeOf(path), 0600) << row.name;
    EXPECT_EQ(ReadStationSettings(path.string()).settings, ReadyStation()) << row.name;
  }
}

// A station.ini made with sudo belongs to root; saving it as oneself must not
// leave the password readable by all, whatever the old file's mode was.
TEST(WriteStationSettings, NeverTakesTheModeOfAnotherUsersFile) {
  struct Case {
    const char* name;
    bool folder_writable;  // by the saving user: else the file is written in place
    mode_t existing_mode;
    bool want_written;
  };
  const Case cases[] = {
      {"replaced beside", true, 0644, true},
      {"replaced beside, others could write", true, 0666, true},
      {"written in place", false, 0666, false},
  };
  // The test hands the folder to nobody and writes from a child process, so it is skipped unless
  // run as root with that user present.
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
  for (const Case& row : cases) {
    const testing::TempFolder folder;
    const std::filesystem::path path = folder / "station.ini";
    std::ofstream(path) << "[station]\ncallsign = N0CALL\n";
    ASSERT_EQ(::chmod(path.c_str(), row.existing_mode), 0);
    // A folder owned by nobody lets the child make a new file beside the old one and replace it. A
    // root-owned 0755 folder leaves only writing the 0666 file in place, which must be refused.
    if (row.folder_writable) {
      ASSERT_EQ(::chown(folder.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    } else {
      ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    }
    // An empty optional fails the row. A returned string is BecomeOrdinaryUser's skip text, the
    // write error's message, or empty when the write succeeded.
    const std::optional<std::string> told = testing::RunInChild([&] {
      if (std::string skip = testing::BecomeOrdinaryUser(); !skip.empty()) return skip;
      const std::optional<FileError> error = WriteStationSettings(path.string(), ReadyStation());
      return error ? error->Message() : std::string();
    });
    ASSERT_TRUE(told.has_value()) << row.name;
    const std::string text = testing::ReadAll(path);
    if (row.want_written) {
      EXPECT_EQ(*told, "") << row.name;
      EXPECT_EQ(ModeOf(path), 0600) << row.name;
      // The new file holds the password, so its 0600 mode is what keeps that password from other
      // users.
      EXPECT_NE(text.find("s3cret-pw"), std::string::npos) << row.name;
    } else {
      EXPECT_NE(told->find("belongs to another user"), std::string::npos) << row.name << *told;
      // The refused write leaves the old file's text untouched.
      EXPECT_EQ(text, "[station]\ncallsign = N0CALL\n") << row.name;
    }
  }
}

TEST(WriteStationSettings, TellsWhyTheFolderCannotBeMade) {
  const testing::TempFolder folder;
  // A plain file named config stands where the folder must be made, so creating the folder fails.
  std::ofstream(folder / "config") << "a file where the folder should be";
  const std::string path = (folder / "config" / "station.ini").string();
  const std::optional<FileError> error = WriteStationSettings(path, ReadyStation());
  ASSERT_TRUE(error.has_value());
  // The error names the settings file, not the blocking folder, and the action that failed.
  EXPECT_EQ(error->path, path);
  EXPECT_EQ(error->action, "written");
}

TEST(LocatorPosition, CentreOfTheSquare) {
  struct Case {
    const char* locator;
    std::optional<StationPosition> want;  // worked out by hand
  };
  // Field letters A to R split longitude into 20° and latitude into 10°. Square digits split them
  // into 2° and 1°, subsquare letters A to X into 5' and 2.5', and the last digits into 30" and
  // 15". The result is the centre of the smallest square given. Example JN: J is 9 and N is 13, so
  // longitude is -180 + 9 × 20 + 10 = 10 and latitude is -90 + 13 × 10 + 5 = 45. Lengths other
  // than 2, 4, 6 or 8, or a character out of its range, give no position.
  const Case cases[] = {
      {"JN", StationPosition{45, 10}},
      {"JN49", StationPosition{49.5, 9}},
      // 49° + 17 × 2.5' + 1.25', 8° + 5 × 5' + 2.5'
      {"JN49fr", StationPosition{49.0 + 17.0 / 24 + 1.0 / 48, 8.0 + 5.0 / 12 + 1.0 / 24}},
      {"jn49FR", StationPosition{49.0 + 17.0 / 24 + 1.0 / 48, 8.0 + 5.0 / 12 + 1.0 / 24}},
      {"JN49lr", StationPosition{49.0 + 17.0 / 24 + 1.0 / 48, 8.0 + 11.0 / 12 + 1.0 / 24}},
      // ... + 7 × 15" + 7.5", ... + 3 × 30" + 15"
      {"JN49fr37", StationPosition{49.0 + 17.0 / 24 + 7.0 / 240 + 1.0 / 480,
                                   8.0 + 5.0 / 12 + 3.0 / 120 + 1.0 / 240}},
      {"AA00aa00", StationPosition{-90 + 1.0 / 480, -180 + 1.0 / 240}},
      {"RR99xx99", StationPosition{90 - 1.0 / 480, 180 - 1.0 / 240}},
      {"QF56", StationPosition{-33.5, 151}},
      {"", std::nullopt},
      {"J", std::nullopt},
      {"JN4", std::nullopt},
      {"JS49", std::nullopt},  // fields end at R
      {"JN4f", std::nullopt},
      {"JN49fy", std::nullopt},  // subsquares end at X
      {"JN49fr3", std::nullopt},
      {"JN49fr3a", std::nullopt},
      {"JN49fr3700", std::nullopt},
      {"JN 9", std::nullopt},
  };
  for (const Case& row : cases) {
    const std::optional<StationPosition> got = LocatorPosition(row.locator);
    ASSERT_EQ(got.has_value(), row.want.has_value()) << row.locator;
    if (!got) continue;
    EXPECT_NEAR(got->latitude, row.want->latitude, 1e-9) << row.locator;
    EXPECT_NEAR(got->longitude, row.want->longitude, 1e-9) << row.locator;
  }
}

TEST(PositionOf, LatitudeAndLongitudeElseTheLocator) {
  struct Case {
    const char* name;
    std::optional<double> latitude;
    std::optional<double> longitude;
    const char* locator;
    std::optional<double> want_latitude;  // none: no position
  };
  // Latitude and longitude win only as a pair. With one missing the locator is used, and with no
  // locator there is no position.
  const Case cases[] = {
      {"both, and a locator", 10, 20, "JN49", 10},
      {"latitude alone", 10, std::nullopt, "JN49", 49.5},
      {"longitude alone", std::nullopt, 20, "", std::nullopt},
      {"nothing", std::nullopt, std::nullopt, "", std::nullopt},
  };
  for (const Case& row : cases) {
    StationSettings settings;
    settings.latitude = row.latitude;
    settings.longitude = row.longitude;
    settings.locator = row.locator;
    const std::optional<StationPosition> got = PositionOf(settings);
    // Comparing the latitude alone is enough to tell a given position from the locator's 49.5.
    EXPECT_EQ(got ? std::optional(got->latitude) : std::nullopt, row.want_latitude) << row.name;
  }
}

TEST(SharingProblems, TellsWhyTheEnabledDestinationsCannotBeUsed) {
  struct Case {
    const char* name;
    std::function<void(StationSettings&)> change;  // from ReadyStation with both enabled
    std::vector<std::string> want;
  };
  // Disabled destinations are not checked, but a value station.ini could not keep is told even
  // with nothing enabled. The last row shows the order problems come in: callsign, position, SiDS
  // url, InfluxDB database.
  const Case cases[] = {
      {"ready", [](StationSettings&) {}, {}},
      {"callsigns with a suffix", [](StationSettings& s) { s.callsign = "DL1ABC-7/p"; }, {}},
      {"a locator in place of latitude and longitude",
       [](StationSettings& s) {
         s.latitude.reset();
         s.longitude.reset();
         s.locator = "JN49fr";
       },
       {}},
      {"upper-case scheme, a port and a path",
       [](StationSettings& s) { s.sids.url = "HTTPS://sids.example:8443/telemetry?x=1"; },
       {}},
      {"nothing enabled is never checked",
       [](StationSettings& s) {
         s = StationSettings{};
         s.sids.url = "nonsense";
       },
       {}},
      {"a disabled destination is not checked",
       [](StationSettings& s) {
         s.sids.enabled = false;
         s.sids.url = "ftp://x";
         s.sids.norad_id = "";
       },
       {}},
      {"a password station.ini cannot keep",
       [](StationSettings& s) { s.influx.password = "pass ;word"; },
       {"the influx password cannot be kept in station.ini: a \";\" after a blank would read as "
        "a comment"}},
      {"a blank at the end, though nothing is enabled",
       [](StationSettings& s) {
         s = StationSettings{};
         s.callsign = "N0CALL ";
       },
       {"the station callsign cannot be kept in station.ini: it begins or ends with a blank"}},
      {"no callsign", [](StationSettings& s) { s.callsign = ""; }, {"the callsign is not set"}},
      {"a blank in the callsign",
       [](StationSettings& s) { s.callsign = "N0 CALL"; },
       {"the callsign \"N0 CALL\" may hold only letters, digits, \"-\" and \"/\""}},
      {"latitude 91",
       [](StationSettings& s) { s.latitude = 91; },
       {"latitude 91 is not between -90 and 90"}},
      {"longitude -180.5",
       [](StationSettings& s) { s.longitude = -180.5; },
       {"longitude -180.5 is not between -180 and 180"}},
      {"no position",
       [](StationSettings& s) { s.longitude.reset(); },
       {"the position is not set: give the latitude and longitude, or a locator"}},
      {"a bad locator beside a position",
       [](StationSettings& s) { s.locator = "JN4"; },
       {"the locator \"JN4\" is not a Maidenhead locator of 2, 4, 6 or 8 characters such as "
        "JN49fr"}},
      {"no SiDS url", [](StationSettings& s) { s.sids.url = ""; }, {"the SiDS url is not set"}},
      {"not http",
       [](StationSettings& s) { s.sids.url = "ftp://sids.example/"; },
       {"the SiDS url \"ftp://sids.example/\" is not an http:// or https:// address"}},
      {"no host",
       [](StationSettings& s) { s.influx.url = "http:///write"; },
       {"the InfluxDB url \"http:///write\" is not an http:// or https:// address"}},
      {"only a port",
       [](StationSettings& s) { s.influx.url = "http://:8086"; },
       {"the InfluxDB url \"http://:8086\" is not an http:// or https:// address"}},
      {"a blank in the host",
       [](StationSettings& s) { s.influx.url = "http://my host:8086"; },
       {"the InfluxDB url \"http://my host:8086\" is not an http:// or https:// address"}},
      {"user and password in the InfluxDB url",
       [](StationSettings& s) { s.influx.url = "http://me:pw@influx.example:8086"; },
       {"the InfluxDB url holds a user and password: put the user and password in their own "
        "fields"}},
      {"user and password in the SiDS url",
       [](StationSettings& s) { s.sids.url = "https://me:pw@sids.example/"; },
       {"the SiDS url holds a user and password: SiDS takes none"}},
      {"no NORAD ID",
       [](StationSettings& s) { s.sids.norad_id = ""; },
       {"the SiDS NORAD ID is not set"}},
      {"a NORAD ID with letters",
       [](StationSettings& s) { s.sids.norad_id = "ZARVO-1"; },
       {"the SiDS NORAD ID \"ZARVO-1\" is not a number"}},
      {"no database",
       [](StationSettings& s) { s.influx.database = ""; },
       {"the InfluxDB database is not set"}},
      {"all at once",
       [](StationSettings& s) {
         s.callsign = "";
         s.latitude = 91;
         s.sids.url = "";
         s.influx.database = "";
       },
       {"the callsign is not set", "latitude 91 is not between -90 and 90",
        "the SiDS url is not set", "the InfluxDB database is not set"}},
  };
  for (const Case& row : cases) {
    StationSettings settings = ReadyStation();
    // Both destinations are enabled before each change, so every check applies unless a row turns
    // one off.
    settings.sids.enabled = settings.influx.enabled = true;
    row.change(settings);
    EXPECT_EQ(SharingProblems(settings), row.want) << row.name;
  }
}

TEST(SharingProblems, NeverQuoteThePassword) {
  // Typed into the wrong field, it would make each of these fields wrong.
  constexpr const char* kPassword = "hunter 2!";
  // Each mistake puts the password, or text around it, into one field. The problem that field
  // raises may describe the value but never quote it.
  const std::function<void(StationSettings&)> mistakes[] = {
      [](StationSettings& s) { s.influx.url = kPassword; },
      [](StationSettings& s) { s.influx.url = std::string("ftp://me:") + kPassword + "@host"; },
      [](StationSettings& s) { s.sids.url = std::string("x") + kPassword; },
      [](StationSettings& s) { s.callsign = kPassword; },
      [](StationSettings& s) { s.locator = kPassword; },
      [](StationSettings& s) { s.sids.norad_id = kPassword; },
  };
  for (const auto& mistake : mistakes) {
    StationSettings settings = ReadyStation();
    settings.sids.enabled = settings.influx.enabled = true;
    settings.influx.password = kPassword;
    mistake(settings);
    const std::vector<std::string> problems = SharingProblems(settings);
    // The password itself raises no problem, so the single problem comes from the field the
    // mistake changed.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].find(kPassword), std::string::npos) << problems[0];
  }
}

}  // namespace
}  // namespace zarvo
