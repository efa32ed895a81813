#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_forget.h"
#include "archive/archive_import.h"
#include "archive/archive_path.h"
#include "archive/delivery_queue.h"
#include "archive/schema.h"
#include "archive/segment.h"
#include "archive_test_support.h"
#include "support/child_process.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::ReadAll;
using testing::TempFolder;

// Runs SQL on a file the way another program would, through SQLite itself.
void ExecOn(const std::filesystem::path& path, const std::string& sql) {
  // An ASSERT here ends only this helper on failure; the calling test goes on.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

std::int64_t PragmaOf(const std::filesystem::path& path, const std::string& pragma) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, ("PRAGMA " + pragma).c_str(), -1, &statement, nullptr);
  const std::int64_t value =
      sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

TEST(ArchiveOpen, CreatesTheArchiveAndItsFolderOnFirstUse) {
  const TempFolder folder;
  const auto path = folder / "data" / "zarvo" / "archive.sqlite";
  // Neither reading nor kWriteExisting may make an archive, nor its missing folders.
  for (const ArchiveAccess access : {ArchiveAccess::kRead, ArchiveAccess::kWriteExisting}) {
    const ArchiveOpening refused = Archive::Open(path, access);
    ASSERT_NE(refused.error, std::nullopt) << "only kWrite makes an archive";
    EXPECT_EQ(refused.error->Message(),
              path.string() + " could not be opened as an archive: there is no archive there yet");
    EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
  }

  // kWrite makes both folders and the file, marked with the archive's application id and current
  // version; after that, both other modes open it.
  const ArchiveOpening opening = Archive::Open(path, ArchiveAccess::kWrite);
  ASSERT_EQ(opening.error, std::nullopt) << opening.error->Message();
  EXPECT_EQ(PragmaOf(path, "application_id"), kArchiveApplicationId);
  EXPECT_EQ(PragmaOf(path, "user_version"), kArchiveVersion);
  EXPECT_EQ(Archive::Open(path, ArchiveAccess::kRead).error, std::nullopt);
  EXPECT_EQ(Archive::Open(path, ArchiveAccess::kWriteExisting).error, std::nullopt);
}

TEST(ArchiveOpen, TakesAnEmptyFileAsANewArchive) {
  const TempFolder folder;
  const auto path = folder / "archive.sqlite";
  // A zero-length file, as a touch would leave.
  std::ofstream{path};
  EXPECT_EQ(Archive::Open(path, ArchiveAccess::kWrite).error, std::nullopt);
  EXPECT_EQ(PragmaOf(path, "user_version"), kArchiveVersion);
}

TEST(ArchiveOpen, RefusesFilesThatAreNoArchiveOfOursAndLeavesThemAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* want_reason;
  };
  const Case cases[] = {
      {"random bytes",
       [](const std::filesystem::path& path) {
         // Seed 7 gives the same 8192 bytes on every run.
         std::mt19937 random(7);
         std::string bytes(8192, '\0');
         for (char& byte : bytes) byte = static_cast<char>(random());
         std::ofstream(path, std::ios::binary) << bytes;
       },
       "it is not a database"},
      {"another program's database",
       [](const std::filesystem::path& path) {
         ExecOn(path, "CREATE TABLE contacts(name TEXT); INSERT INTO contacts VALUES('x')");
       },
       "it is a database of another program"},
      {"another program's, marked with another application id",
       [](const std::filesystem::path& path) { ExecOn(path, "PRAGMA application_id=7"); },
       "it is a database of another program"},
      {"an archive of a newer version",
       [](const std::filesystem::path& path) {
         // Our application id, but a user_version one above the current, with a table this version
         // does not know.
         ExecOn(path, "PRAGMA application_id=" + std::to_string(kArchiveApplicationId) +
                          "; PRAGMA user_version=" + std::to_string(kArchiveVersion + 1) +
                          "; CREATE TABLE frame(id INTEGER PRIMARY KEY, future BLOB)");
       },
       "it was written by a newer version of this program"},
  };
  for (const Case& row : cases) {
    // Each case is tried for writing and for reading, in a fresh folder so no earlier try leaves
    // anything behind.
    for (const ArchiveAccess access : {ArchiveAccess::kWrite, ArchiveAccess::kRead}) {
      const TempFolder folder;
      const auto path = folder / "archive.sqlite";
      row.make(path);
      const std::string before = ReadAll(path);
      const ArchiveOpening opening = Archive::Open(path, access);
      ASSERT_NE(opening.error, std::nullopt) << row.name;
      EXPECT_EQ(opening.archive, nullptr) << row.name;
      const std::string message = opening.error->Message();
      // The message must start with the path.
      EXPECT_EQ(message.find(path.string()), 0u) << row.name << ": " << message;
      EXPECT_NE(message.find(row.want_reason), std::string::npos) << row.name << ": " << message;
      // A refused file stays byte for byte as it was, and no WAL file is left beside it.
      EXPECT_EQ(ReadAll(path), before) << row.name;
      EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal")) << row.name;
    }
  }
}

// An archive of the first version: frames, and no buckets yet. Reading it
// alone changes nothing; a write brings it up to date, with the buckets and
// segments of the frames it holds.
TEST(ArchiveOpen, AnUpgradeSumsUpTheFramesThereIntoBuckets) {
  const TempFolder folder;
  const auto path = folder / "archive.sqlite";
  // Builds a first-version archive by hand: the page size is set before the first table, where
  // SQLite still takes it, and all inserts go in one transaction.
  std::string sql = "PRAGMA page_size=16384; BEGIN;" + std::string(kMigrations[0]);
  // Two passes 90 minutes apart, a frame every 40 s, from 2017-05-07 08:00:00.
  for (int i = 0; i < 60; ++i) {
    auto bytes = testing::ClockedBytes(0, 0, 0, i);
    // Byte 9 differs from frame to frame, so the buckets' minima, maxima and sums are not all
    // alike.
    bytes[9] = (i * 37) % 256;
    // Frames 0 to 29 fall 40 s apart from the base second, and frames 30 to 59 the same way 5400 s
    // later; e.g. frame 31 is at 1494144000 + 5400 + 40 = 1494149440.
    const int utc = 1494144000 + (i < 30 ? 0 : 5400) + 40 * (i % 30);
    sql += "INSERT INTO frame(key, payload, utc, stamped) VALUES(" + std::to_string(i) + ", x'" +
           testing::PayloadDigits(bytes) + "', " + std::to_string(utc) + ", 1);";
  }
  ExecOn(path, sql + "COMMIT;");
  const std::string before = ReadAll(path);

  // Reading an old archive is refused with the upgrade named, and the file stays as it was.
  const ArchiveOpening reading = Archive::Open(path, ArchiveAccess::kRead);
  ASSERT_NE(reading.error, std::nullopt);
  EXPECT_NE(reading.error->Message().find("it needs an upgrade"), std::string::npos);
  EXPECT_EQ(ReadAll(path), before);

  const ArchiveOpening writing = Archive::Open(path, ArchiveAccess::kWrite);
  ASSERT_EQ(writing.error, std::nullopt) << writing.error->Message();
  EXPECT_EQ(PragmaOf(path, "user_version"), kArchiveVersion);
  testing::ExpectBucketsOfTheFrames(*writing.archive, "upgraded");
  int segments = 0;
  writing.archive->ForEachSegment({}, [&segments](const Segment&) { ++segments; });
  // The 90-minute gap splits the frames into two segments.
  EXPECT_EQ(segments, 2);
}

// Each row of `sql`'s answer, its columns joined by '|' (NULL as "-").
std::vector<std::string> RowsOf(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  std::vector<std::string> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      if (column > 0) row += '|';
      // sqlite3_column_text gives null only for NULL; an empty text adds nothing after the '|'.
      const auto* text = sqlite3_column_text(statement, column);
      row += text == nullptr ? "-" : reinterpret_cast<const char*>(text);
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

// An archive of version 3 kept a reception per frame, source and stamp text:
// a recording imported after its frames were heard live, or a copy of a log,
// gave each frame again. The upgrade makes them one reception each (the
// lowest id) with all their sources, and keeps what was shared of them.
TEST(ArchiveOpen, AnUpgradeMergesTheReceptionsOfOneFrameAndSecond) {
  const TempFolder folder;
  const auto path = folder / "archive.sqlite";
  std::string sql = "BEGIN;";
  // Migrations 0 to 2 make the schema of version 3.
  for (int version = 0; version < 3; ++version) sql += kMigrations[version];
  sql += R"sql(
INSERT INTO source(id, name) VALUES(1, 'tnc 127.0.0.1:8001'), (2, '/logs/rec.kss'),
  (3, '/copies/rec.kss');
INSERT INTO frame(id, key, payload, utc, stamped) VALUES
  (1, 1, zeroblob(40), 1494144000, 1), (2, 2, zeroblob(40), 1494144001, 1),
  (3, 3, zeroblob(40), 1494144002, 1);
INSERT INTO reception(id, frame_id, source_id, stamp, stamp_utc, archived_at, live, frame_text)
VALUES
  (1, 1, 1, '2017-05-07 08:00:00', 1494144000, 0, 1, x'41'),
  (2, 1, 2, '2017-05-07 08:00:00', 1494144000, 0, 0, x'41'),
  (3, 1, 3, '2017-05-07 08:00:00.5', 1494144000, 0, 0, x'41'),
  (4, 2, 1, '2017-05-07 08:00:01', 1494144001, 0, 1, x'42'),
  (5, 2, 2, '2017-05-07 08:00:01', 1494144001, 0, 0, x'42'),
  (6, 1, 2, '', NULL, 0, 0, x'41'),
  (7, 1, 3, '', NULL, 0, 0, x'41'),
  (8, 1, 3, 'no time', NULL, 0, 0, x'41'),
  (9, 3, 2, '2017-05-07 08:00:02', 1494144002, 0, 0, x'43'),
  (10, 3, 1, '2017-05-07 08:00:02', 1494144002, 0, 1, x'43'),
  (11, 1, 1, '2017-05-07 08:00:09', 1494144009, 0, 1, x'41');
INSERT INTO delivery(destination, reception_id, state, answer) VALUES
  ('sids', 1, 0, NULL), ('sids', 2, 1, NULL), ('sids', 3, 0, NULL),
  ('influx', 1, 1, NULL), ('influx', 2, 0, NULL),
  ('sids', 4, 0, NULL), ('sids', 5, 2, '400 bad frame'), ('influx', 5, 0, NULL),
  ('sids', 10, 1, NULL), ('sids', 11, 0, NULL);
COMMIT;)sql";
  ExecOn(path, sql);
  ASSERT_EQ(PragmaOf(path, "user_version"), 3);

  const ArchiveOpening writing = Archive::Open(path, ArchiveAccess::kWrite);
  ASSERT_EQ(writing.error, std::nullopt) << writing.error->Message();
  EXPECT_EQ(PragmaOf(path, "user_version"), kArchiveVersion);
  // Receptions merge by frame and received second, even across stamp texts: 1, 2 and 3 (the last
  // stamped 08:00:00.5) become 1, 4 and 5 become 4, and 9 and 10 become 9, live because 10 was.
  // Without a second, the stamp text decides: 6 and 7, both empty, become 6, while 8 stays alone.
  // Reception 11, nine seconds later, stays too. The station column is an empty text, not NULL.
  EXPECT_EQ(
      RowsOf(path,
             "SELECT id, frame_id, source_id, stamp, live, station FROM reception "
             "ORDER BY id"),
      (std::vector<std::string>{"1|1|1|2017-05-07 08:00:00|1|", "4|2|1|2017-05-07 08:00:01|1|",
                                "6|1|2||0|", "8|1|3|no time|0|", "9|3|2|2017-05-07 08:00:02|1|",
                                "11|1|1|2017-05-07 08:00:09|1|"}));
  // Each kept reception lists the sources of the receptions merged into it, beyond its own.
  EXPECT_EQ(RowsOf(path, "SELECT reception_id, source_id FROM reception_source ORDER BY 1, 2"),
            (std::vector<std::string>{"1|2", "1|3", "4|2", "6|3", "9|1"}));
  // Deliveries of merged receptions move to the kept one, keeping per destination the furthest
  // state with its answer. For example, sids 1, 2 and 3 at 0, 1 and 0 give 1, and sids 4 and 5 at
  // 0 and 2 give 2 with the refusal text.
  EXPECT_EQ(RowsOf(path,
                   "SELECT destination, reception_id, state, answer FROM delivery "
                   "ORDER BY 1, 2"),
            (std::vector<std::string>{"influx|1|1|-", "influx|4|0|-", "sids|1|1|-",
                                      "sids|4|2|400 bad frame", "sids|9|1|-", "sids|11|0|-"}));
  const auto passes = writing.archive->Passes({});
  ASSERT_EQ(passes.error, std::nullopt);
  ASSERT_EQ(passes.value.size(), 1u);
  // One pass, its three sources sorted by name.
  EXPECT_EQ(passes.value[0].sources,
            (std::vector<std::string>{"/copies/rec.kss", "/logs/rec.kss", "tnc 127.0.0.1:8001"}));
}

// What an archive of version 5 delivered is kept in mind once it is taken
// out: the same log read again is not shared again.
TEST(ArchiveOpen, AnUpgradedArchiveKeepsInMindWhatItSharedThroughAForget) {
  const TempFolder folder;
  const auto path = folder / "archive.sqlite";
  const auto log = folder / "rec.kss";
  // Writes a log of two frames; the hand-made rows below stand for it and name it by its path.
  testing::KissLogBuilder().Pass(2).WriteTo(log);
  std::string sql = "BEGIN;";
  for (int version = 0; version < 5; ++version) sql += kMigrations[version];
  // The log's two frames (all payload bytes 0 but the battery byte, 0 and 1),
  // the first delivered to SiDS, the second refused.
  sql += "INSERT INTO source(id, name) VALUES(1, '" + log.string() + R"sql(');
INSERT INTO frame(id, key, payload, utc, stamped) VALUES
  (1, 1, zeroblob(40), 1494144000, 1),
  (2, 2, x'00000000000000000001' || zeroblob(30), 1494144001, 1);
INSERT INTO reception(id, frame_id, source_id, stamp, stamp_utc, archived_at, live, frame_text)
VALUES (1, 1, 1, '2017-05-07 08:00:00', 1494144000, 0, 0, x'41'),
  (2, 2, 1, '2017-05-07 08:00:01', 1494144001, 0, 0, x'42');
INSERT INTO delivery(destination, reception_id, state, answer) VALUES
  ('sids', 1, 1, NULL), ('sids', 2, 2, '400 bad frame');
COMMIT;)sql";
  ExecOn(path, sql);
  ASSERT_EQ(PragmaOf(path, "user_version"), 5);

  const ArchiveOpening writing = Archive::Open(path, ArchiveAccess::kWrite);
  ASSERT_EQ(writing.error, std::nullopt) << writing.error->Message();
  EXPECT_EQ(PragmaOf(path, "user_version"), kArchiveVersion);
  Archive& archive = *writing.archive;
  // Forgetting by source removes both receptions, one of them delivered, and the frames they alone
  // held.
  const auto gone = ArchiveForget(archive).Forget({.source = log.string()});
  ASSERT_EQ(gone.error, std::nullopt) << gone.error->Message();
  EXPECT_EQ(gone.value.receptions, 2);
  EXPECT_EQ(gone.value.shared, 1);
  EXPECT_EQ(archive.Counts().value.frames, 0);

  // Reading the same log again makes two new receptions, yet the queue counts the first as
  // delivered and only the refused one waits.
  ASSERT_EQ(ImportLog(archive, log.string()).counts.new_receptions, 2);
  DeliveryQueue queue(archive);
  EXPECT_EQ(queue.Counts("sids").value.delivered, 1);
  EXPECT_EQ(queue.BacklogOf("sids").value.receptions, 1) << "only the refused frame";
}

// The window's first load and its sharing thread may make the archive at the
// same moment: both get it, neither is told the file is locked.
TEST(ArchiveOpen, TwoMakingTheArchiveAtOnceBothGetIt) {
  const TempFolder folder;
  // Twenty rounds, each on a new file, give the race between the two Opens more than one chance.
  for (int round = 0; round < 20; ++round) {
    const std::string path = folder / ("archive-" + std::to_string(round) + ".sqlite");
    std::optional<FileError> errors[2];
    // Both threads open the same path for writing at once, and each Open must succeed.
    std::thread other([&] { errors[1] = Archive::Open(path, ArchiveAccess::kWrite).error; });
    errors[0] = Archive::Open(path, ArchiveAccess::kWrite).error;
    other.join();
    for (const auto& error : errors) {
      ASSERT_EQ(error, std::nullopt) << "round " << round << ": " << error->Message();
    }
  }
}

TEST(ArchiveOpen, AnArchiveOpenedForReadingRefusesToBeWritten) {
  const TempFolder folder;
  const auto path = folder / "archive.sqlite";
  ASSERT_EQ(Archive::Open(path, ArchiveAccess::kWrite).error, std::nullopt);
  testing::KissLogBuilder().Pass(3).WriteTo(folder / "pass.kss");

  const ArchiveOpening opening = Archive::Open(path, ArchiveAccess::kRead);
  ASSERT_EQ(opening.error, std::nullopt);
  // Writing through an archive opened for reading fails with its own message and keeps nothing.
  const LogImport import = ImportLog(*opening.archive, folder / "pass.kss");
  ASSERT_NE(import.archive_error, std::nullopt);
  EXPECT_EQ(import.archive_error->Message(),
            path.string() + " could not be written: it was opened for reading only");
  EXPECT_FALSE(import.Kept());
}

TEST(ArchiveOpen, RefusesToWriteAnArchiveTheSystemLetsItOnlyRead) {
  const TempFolder folder;
  const auto path = folder / "archive.sqlite";
  ASSERT_EQ(Archive::Open(path, ArchiveAccess::kWrite).error, std::nullopt);
  // Read-only for owner, group and others.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Root may write whatever the permission bits say: the child gives that up.
  const auto message = testing::RunInChild([&path] {
    // A non-empty refusal from dropping root is handed back as the child's answer.
    if (std::string refusal = testing::BecomeOrdinaryUser(); !refusal.empty()) return refusal;
    const ArchiveOpening opening = Archive::Open(path, ArchiveAccess::kWrite);
    return opening.error ? opening.error->Message() : std::string("opened");
  });
  ASSERT_TRUE(message.has_value());
  // An answer starting with kSkipMark means the child could not become an ordinary user, so the
  // test is skipped rather than failed.
  if (message->starts_with(testing::kSkipMark)) GTEST_SKIP() << *message;
  EXPECT_EQ(*message, path.string() + " could not be opened as an archive: it is read-only");
}

// The files in `folder`, each with its owner.
std::set<std::pair<std::string, uid_t>> FilesIn(const std::filesystem::path& folder) {
  std::set<std::pair<std::string, uid_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat status {};
    ::stat(entry.path().c_str(), &status);
    // Keeping the owner means a file the reader made or remade under an existing name still shows
    // as a change.
    files.emplace(entry.path().filename().string(), status.st_uid);
  }
  return files;
}

// A user who may read the archive but not write it or its folder reads it
// all the same, and a reader never leaves files of its own beside it.
TEST(ArchiveOpen, AReaderNeedsToReadOnlyAndMakesNoFile) {
  struct Case {
    const char* name;
    bool folder_writable;     // by the reader
    bool side_files_removed;  // as a writer that did not keep them left the archive
  };
  const Case cases[] = {
      {"folder closed to the reader", false, false},
      {"folder closed, closed by a writer that removed its side files", false, true},
      {"folder open to the reader", true, false},
      {"folder open, closed by a writer that removed its side files", true, true},
  };
  for (const Case& row : cases) {
    const TempFolder folder;
    const auto path = folder / "archive.sqlite";
    testing::KissLogBuilder().Pass(3).WriteTo(folder / "pass.kss");
    {
      const auto archive = testing::OpenForWriting(path);
      ASSERT_TRUE(ImportLog(*archive, folder / "pass.kss").Kept()) << row.name;
    }
    std::filesystem::remove(folder / "pass.kss");
    // Leaving WAL mode and entering it again removes the -wal and -shm files, as a writer that
    // does not keep them leaves the folder.
    if (row.side_files_removed) ExecOn(path, "PRAGMA journal_mode=DELETE; PRAGMA journal_mode=WAL");
    // 0777 lets the ordinary user write the folder; 0755 lets it only list and enter.
    ASSERT_EQ(::chmod(folder.path().c_str(), row.folder_writable ? 0777 : 0755), 0);
    const auto before = FilesIn(folder.path());

    const auto told = testing::RunInChild([&path] {
      if (std::string refusal = testing::BecomeOrdinaryUser(); !refusal.empty()) return refusal;
      const ArchiveOpening opening = Archive::Open(path, ArchiveAccess::kRead);
      if (opening.error) return opening.error->Message();
      const auto passes = opening.archive->Passes({});
      if (passes.error) return passes.error->Message();
      return std::to_string(passes.value.size()) + " pass of " +
             std::to_string(passes.value.at(0).frames) + " frames";
    });
    ASSERT_TRUE(told.has_value()) << row.name;
    if (told->starts_with(testing::kSkipMark)) GTEST_SKIP() << *told;
    EXPECT_EQ(*told, "1 pass of 3 frames") << row.name;
    // Same names with the same owners: the reader left no file of its own.
    EXPECT_EQ(FilesIn(folder.path()), before) << row.name;
  }
}

TEST(ArchivePath, FollowsTheXdgDataHome) {
  struct Case {
    const char* name;
    const char* xdg_data_home;
    const char* home;
    std::string want;
  };
  // A relative XDG_DATA_HOME counts as unset; with neither variable there is no path, given as an
  // empty string.
  const Case cases[] = {
      {"XDG_DATA_HOME set", "/data", "/home/op", "/data/zarvo/archive.sqlite"},
      {"XDG_DATA_HOME unset", nullptr, "/home/op", "/home/op/.local/share/zarvo/archive.sqlite"},
      {"XDG_DATA_HOME not absolute", "data", "/home/op",
       "/home/op/.local/share/zarvo/archive.sqlite"},
      {"neither", nullptr, nullptr, ""},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(DefaultArchivePath(row.xdg_data_home, row.home), row.want) << row.name;
  }
}

}  // namespace
}  // namespace zarvo
