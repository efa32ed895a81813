/*
 * Tests MenuFileOpen and MenuFileImportStationLog against FakeView, which records each LoadView
 * call as text. CommandSeams lambdas stand in for the file chooser, message boxes and the event
 * pump. Tests write generated logs into a temporary folder, run the commands on the fixture's
 * shared loader, table and LoadedFiles, then check the frame count, the loaded names, the order of
 * view events, the status line, messages and, where a StationArchive is given, the archived
 * receptions. The last test checks the size rule of SelectionFitsBuffer.
 */
#include "commands/open_command.h"

#include <gtest/gtest.h>

#include <QFile>
#include <fstream>
#include <set>

#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::TempFolder;

// Records what the command does to the window.
class FakeView : public LoadView {
 public:
  void PrepareNewLoad() override { events.push_back("prepare"); }
  void ShowStatus(const QString& text) override { status = text; }
  void SetBusy(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
  // Records the status text at the moment each log finishes, so the event list shows which file
  // the status named then.
  void FileLoaded() override { events.push_back("loaded " + status.toStdString()); }
  void ShowLoadProgress(int log, int logs, double) override {
    events.push_back("progress " + std::to_string(log) + "/" + std::to_string(logs));
  }
  void EndLoadProgress() override { events.push_back("progress ends"); }
  // Cancels once the status ends with cancel_at; any positive cancel_at_log turns this on.
  bool LoadCancelRequested() override { return cancel_at_log > 0 && status.endsWith(cancel_at); }

  std::vector<std::string> events;
  QString status;
  int cancel_at_log = 0;
  QString cancel_at;  // the log whose reading the user cancels
};

class OpenCommandTest : public ::testing::Test {
 protected:
  QString Write(const std::string& name, int frames) {
    KissLogBuilder().Pass(frames).WriteTo(folder_ / name);
    return QString::fromStdString((folder_ / name).string());
  }

  // A nullopt `chosen` stands for a cancelled file dialog. files_ and table_ carry over between
  // calls, so a second Open sees the first load.
  void Open(std::optional<QStringList> chosen) {
    seams_.choose_log_files = [chosen]() { return chosen; };
    MenuFileOpen(view_, loader_, files_, seams_);
  }

  // Starts from QuietSeams, collects message texts instead of showing boxes, and counts calls of
  // the event pump.
  CommandSeams Seams() {
    CommandSeams seams = testing::QuietSeams();
    seams.show_message = [this](const MessageRequest& m) { messages_.push_back(m.text); };
    seams.process_pending_events = [this] { ++event_passes_; };
    return seams;
  }

  TempFolder folder_;
  FakeView view_;
  FrameTable table_;
  LogLoader loader_{table_};
  LoadedFiles files_;
  std::vector<QString> messages_;
  int event_passes_ = 0;
  CommandSeams seams_ = Seams();
};

// The logs are read in name order whatever order they were chosen in. The last one read becomes
// CurrentFile, the frames add up to 3 + 2 = 5, and the event pump runs once per log.
TEST_F(OpenCommandTest, LoadsChosenFilesInNameOrder) {
  const QString b = Write("b.kss", 2);
  const QString a = Write("A.kss", 3);
  Open(QStringList{b, a});

  EXPECT_EQ(files_.paths, (QStringList{a, b}));
  EXPECT_EQ(files_.CurrentFile, b);
  EXPECT_EQ(table_.FrameCount(), 5);
  EXPECT_EQ(event_passes_, 2);
  const std::vector<std::string> want{
      "prepare", "busy",         "idle", "loaded " + a.toStdString(), "progress 2/2",
      "busy",    "progress 2/2", "idle", "loaded " + b.toStdString(), "progress ends"};
  EXPECT_EQ(view_.events, want);
}

// A cancelled dialog reloads the previous choice, so the table again holds its 4 frames and the
// names are unchanged.
TEST_F(OpenCommandTest, CancelLoadsThePreviousChoiceAgain) {
  const QString a = Write("a.kss", 4);
  Open(QStringList{a});
  Open(std::nullopt);
  EXPECT_EQ(table_.FrameCount(), 4);
  EXPECT_EQ(files_.paths, QStringList{a});
}

// 200 paths are too long for SelectionFitsBuffer's limit, so the files need not exist: a message
// box refuses the choice, and the table ends with 0 frames, while the names of the earlier load
// are kept.
TEST_F(OpenCommandTest, TooManyFilesLoadsNothingAndKeepsThePreviousNames) {
  const QString a = Write("a.kss", 4);
  Open(QStringList{a});
  QStringList many;
  for (int i = 0; i < 200; ++i)
    many << folder_.path().c_str() + QStringLiteral("/pass%1.kss").arg(i);
  Open(many);

  EXPECT_EQ(messages_,
            std::vector<QString>{QStringLiteral("Es wurden zu viele Dateien ausgewählt!")});
  EXPECT_EQ(table_.FrameCount(), 0);
  EXPECT_EQ(files_.CurrentFile, a);
  EXPECT_EQ(files_.paths, QStringList{a});
}

// In name order a.kss is read (2 frames), b.kss is missing and stops the batch, and c.kss is never
// read; CurrentFile is the log that failed.
TEST_F(OpenCommandTest, UnreadableFileEndsTheBatchAndSaysWhy) {
  const QString a = Write("a.kss", 2);
  const QString b = Write("b.kss", 2);
  const QString c = Write("c.kss", 2);
  std::filesystem::remove(b.toStdString());
  Open(QStringList{c, b, a});

  EXPECT_EQ(table_.FrameCount(), 2);
  EXPECT_EQ(files_.CurrentFile, b);
  EXPECT_EQ(view_.status, QStringLiteral("%1 could not be read: No such file or directory").arg(b));
}

// The table keeps at most 1000 frames; of 1003 frames, the status reports 3 not kept.
TEST_F(OpenCommandTest, StatusLineTellsHowManyFramesWereNotKept) {
  const QString big = Write("big.kss", 1003);
  Open(QStringList{big});
  EXPECT_EQ(table_.FrameCount(), 1000);
  EXPECT_EQ(view_.status, big + QStringLiteral(" (3 telemetry frames beyond 1000 not kept)"));
}

// Each case pairs a problem log with a good one. In the second case the foreign log is read first,
// and its warning is still the status after the good log loads.
TEST_F(OpenCommandTest, StatusLineTellsOfFilesThatAreNoZarvoLogs) {
  // Frames of another satellite: long enough for telemetry, no hex payload.
  const auto foreign_log = [this](const std::string& name, int frames) {
    std::string bytes;
    for (int i = 0; i < frames; ++i) {
      bytes.append("\xC0").append(1, '\0').append(16, '\x86').append(90, 'q').append("\xC0");
    }
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return QString::fromStdString((folder_ / name).string());
  };
  const QString zarvo = Write("a.kss", 2);
  const QString other = foreign_log("a-other.kss", 3);  // loaded first, so not CurrentFile
  std::filesystem::create_directory(folder_ / "c.kss");
  const QString c = QString::fromStdString((folder_ / "c.kss").string());
  const std::string whole = KissLogBuilder().Pass(2).bytes();
  // Dropping the last 10 bytes leaves the final frame without its end.
  std::ofstream(folder_ / "b-cut.kss", std::ios::binary) << whole.substr(0, whole.size() - 10);
  const QString cut = QString::fromStdString((folder_ / "b-cut.kss").string());
  struct Case {
    std::string name;
    QStringList chosen;
    QString status;
  };
  const Case cases[] = {
      {"a folder chosen as a file", {zarvo, c}, c + " could not be read: Is a directory"},
      {"another satellite's log before a good one",
       {other, zarvo},
       other + ": 3 of 3 telemetry frames hold no hex payload, so their values mean nothing (a log "
               "of another satellite?)"},
      {"a log cut short", {cut, zarvo}, cut + ": the log ends inside a frame (cut short?)"},
  };
  for (const Case& row : cases) {
    Open(row.chosen);
    EXPECT_EQ(view_.status, row.status) << row.name;
  }
}

// The first event-pump call during the load tries to open another log. That nested Open is
// ignored: its 7 frames never enter, the result equals opening a and b alone, and the loading flag
// is cleared at the end.
TEST_F(OpenCommandTest, ChoosingOpenAgainDuringALoadDoesNothing) {
  const QString a = Write("a.kss", 2);
  const QString b = Write("b.kss", 3);
  int nested = 0;
  seams_.process_pending_events = [&] {
    // The counter lets only the first pump call attempt the nested Open.
    if (nested++ == 0) Open(QStringList{Write("other.kss", 7)});
  };
  Open(QStringList{a, b});
  EXPECT_EQ(table_.FrameCount(), 5);
  EXPECT_EQ(files_.paths, (QStringList{a, b}));
  EXPECT_EQ(files_.CurrentFile, b);
  EXPECT_FALSE(files_.loading);
}

// Cancel during the second of three logs: what was read stays in the table,
// the first log is in the archive, the second is not, the third never read.
TEST_F(OpenCommandTest, CancelStopsTheLoadAndKeepsWhatWentIn) {
  const QString a = Write("a.kss", 2);
  const QString b = Write("b.kss", 3);
  const QString c = Write("c.kss", 4);
  view_.cancel_at_log = 2;
  view_.cancel_at = "b.kss";
  StationArchive archive((folder_ / "archive.sqlite").string());
  seams_.choose_log_files = [&] { return std::optional<QStringList>({c, b, a}); };
  MenuFileOpen(view_, loader_, files_, seams_, &archive);

  // Unlike a full load, b gets no "loaded" event, and "progress ends" comes before the last
  // "idle".
  EXPECT_EQ(view_.events, (std::vector<std::string>{
                              "prepare", "busy", "idle", "loaded " + a.toStdString(),
                              "progress 2/3", "busy", "progress 2/3", "progress ends", "idle"}));
  EXPECT_EQ(view_.status, "the load was cancelled while " + b + " was read");
  EXPECT_EQ(table_.FrameCount(), 5);
  const ArchiveOpening opening =
      Archive::Open((folder_ / "archive.sqlite").string(), ArchiveAccess::kRead);
  ASSERT_EQ(opening.error, std::nullopt);
  // Only a's 2 frames are archived; b's 3 frames are in the table but not in the archive.
  EXPECT_EQ(opening.archive->Counts().value.receptions, 2);
  EXPECT_FALSE(files_.loading);
}

// Opening a log archives it as this station's; importing it as another
// station's adds that station's receptions of the same frames, once.
TEST_F(OpenCommandTest, ImportsAnotherStationsLogAsItsReceptions) {
  const QString log = Write("theirs.kss", 3);
  StationArchive archive((folder_ / "archive.sqlite").string());
  seams_.choose_log_files = [&] { return std::optional<QStringList>(QStringList{log}); };
  MenuFileOpen(view_, loader_, files_, seams_, &archive);
  struct Step {
    const char* name;
    std::optional<QString> callsign;  // none: the user cancels
    long long want_receptions;
    QString want_message;
  };
  // The steps share one archive and run in order. A cancel adds nothing beyond the 3 receptions
  // from the open. A callsign with a blank is refused with a message. A lower-case callsign adds 3
  // receptions, and importing the same station again in upper case adds none.
  const Step steps[] = {
      {"cancelled", std::nullopt, 3, {}},
      {"no callsign", QStringLiteral("DL1 ABC"), 3, QStringLiteral("'DL1 ABC' is no callsign")},
      {"another station", QStringLiteral("dl1abc"), 6, {}},
      {"the same station again", QStringLiteral("DL1ABC"), 6, {}},
  };
  for (const Step& step : steps) {
    messages_.clear();
    seams_.ask_station_callsign = [&] { return step.callsign; };
    MenuFileImportStationLog(view_, loader_, files_, seams_, &archive);
    const ArchiveOpening opening =
        Archive::Open((folder_ / "archive.sqlite").string(), ArchiveAccess::kRead);
    ASSERT_EQ(opening.error, std::nullopt) << step.name;
    EXPECT_EQ(opening.archive->Counts().value.receptions, step.want_receptions) << step.name;
    if (step.want_message.isEmpty()) {
      EXPECT_TRUE(messages_.empty()) << step.name;
    } else {
      ASSERT_EQ(messages_.size(), 1u) << step.name;
      EXPECT_TRUE(messages_[0].startsWith(step.want_message)) << step.name;
    }
  }
  std::set<std::string> stations;
  Archive::Open((folder_ / "archive.sqlite").string(), ArchiveAccess::kRead)
      .archive->ForEachReception(
          0, [&](const ArchivedReception& reception) { stations.insert(reception.station); });
  // Two stations remain: the empty name for this station's own receptions from the open, and the
  // imported callsign stored in upper case.
  EXPECT_EQ(stations, (std::set<std::string>{"", "DL1ABC"}));

  // With keeping switched off, the import refuses and shows kImportNeedsTheArchive.
  archive.SetKeeping(false);
  MenuFileImportStationLog(view_, loader_, files_, seams_, &archive);
  EXPECT_EQ(messages_.back(), kImportNeedsTheArchive);
}

TEST(SelectionFitsBuffer, CountsFolderNamesAndSeparators) {
  // Folder "/f" (2) + NUL, names of 10 characters + NUL each, final NUL.
  const auto names = [](int count, int name_length) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
      // Each name has exactly name_length characters: name_length - 1 'x' and one letter.
      paths << QStringLiteral("/f/") + QString(name_length - 1, QLatin1Char('x')) +
                   QChar('a' + i % 26);
    }
    return paths;
  };
  // For one path, the limit lies between 2047 and 2048 characters.
  EXPECT_TRUE(SelectionFitsBuffer(QStringList{QString(2047, QLatin1Char('p'))}));
  EXPECT_FALSE(SelectionFitsBuffer(QStringList{QString(2048, QLatin1Char('p'))}));
  // 2 + 1 + 186 * 11 + 1 = 2050 > 2048; 185 names need 2039.
  EXPECT_TRUE(SelectionFitsBuffer(names(185, 10)));
  EXPECT_FALSE(SelectionFitsBuffer(names(186, 10)));
}

}  // namespace
}  // namespace zarvo
