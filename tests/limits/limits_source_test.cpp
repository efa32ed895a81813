/*
 * Drives one LimitsSource through a series of file states and checks four things at each step:
 * whether Read succeeds, which red_low is in force, the refusal note, and the heading
 * LimitsListHeading builds. A refused read keeps the limits last accepted, so the steps depend on
 * running in order against the same source.
 */
#include "limits/limits_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::TempFolder;

constexpr int kBattVoltage = 3;
constexpr char kGood[] = "[Batt Voltage]\nred_low = 6.0\n";
constexpr char kRefused[] = "[Batt Voltage]\nred_low = 6.0\nred_high = 5\n";

// The file as the user mends it while the program runs: a refusal keeps the
// limits that held, a mended file takes over, and each state is told.
TEST(LimitsSource, AMendedFileTakesOverAndARefusedOneKeepsTheLimitsThatHeld) {
  TempFolder folder;
  const std::string path = (folder / "limits.ini").string();
  struct Step {
    const char* name;
    const char* text;  // nullptr: the file removed
    bool read;
    std::optional<double> red_low;
    std::string note;
    std::string heading;
  };
  // The refusal repeats the value as written, 6.0, not the parsed number 6.
  const std::string refusal = path + " line 3: red_low 6.0 is above red_high 5";
  const Step steps[] = {
      {"refused at start", kRefused, false, std::nullopt, refusal + "; running without limits",
       refusal + "\nThe window runs without limits."},
      {"mended", kGood, true, 6.0, "", "Limits from " + path + "."},
      {"refused again", kRefused, false, 6.0, refusal + "; the limits read before hold",
       refusal + "\nThe limits read before hold until it is mended."},
      {"removed: the default file need not be there", nullptr, true, std::nullopt, "",
       "No limits are set: " + path + " sets none, or is not there."},
  };
  // Because of kNoLimits, the last step, with the file removed, is a successful read that clears
  // the limits instead of a refusal.
  LimitsSource source(path, MissingLimitsFile::kNoLimits);
  for (const Step& step : steps) {
    if (step.text != nullptr) {
      std::ofstream(path) << step.text;
    } else {
      std::filesystem::remove(path);
    }
    EXPECT_EQ(source.Read(), step.read) << step.name;
    EXPECT_EQ(source.Limits().channels[kBattVoltage].red_low, step.red_low) << step.name;
    EXPECT_EQ(source.RefusalNote(), step.note) << step.name;
    // Asked with 0 of 0 frames, the heading in every step carries no frame line, whatever the
    // flag.
    EXPECT_EQ(LimitsListHeading(source, 0, 0, true), step.heading) << step.name;
  }
}

TEST(LimitsListHeading, TellsTheShownFrameAndWhetherAnyIsOutOfLimits) {
  TempFolder folder;
  const std::string path = (folder / "limits.ini").string();
  std::ofstream(path) << kGood;
  LimitsSource source(path, MissingLimitsFile::kNoLimits);
  ASSERT_TRUE(source.Read());
  // With the flag false only the frame position is added; with it true the heading also says that
  // no frame is out of limits. A default-built source has no file and says so.
  EXPECT_EQ(LimitsListHeading(source, 2, 4, false), "Limits from " + path + ".\nFrame 2 of 4.");
  EXPECT_EQ(LimitsListHeading(source, 2, 4, true),
            "Limits from " + path + ".\nFrame 2 of 4. No frame is out of limits.");
  EXPECT_EQ(LimitsListHeading(LimitsSource(), 1, 4, true), "No limits file.\nFrame 1 of 4.");
}

}  // namespace
}  // namespace zarvo
