/*
 * Checks SortedLogFiles against a table of path lists. Whole paths are compared byte by byte with
 * only A to Z folded to lower case, and bytes above 127 count as unsigned, so they sort after
 * ASCII. Digits compare one character at a time, so pass10 comes before pass2, and paths equal but
 * for case keep the order they were given in.
 */
#include "decoder/log_order.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(SortedLogFiles, AscendingByteByByteWithoutRegardToTheCaseOfAToZ) {
  struct Row {
    std::string name;
    std::vector<std::string> given;
    std::vector<std::string> want;
  };
  // "/L/b.kss" sorts before "/m/a.kss" because L folds to l, which comes before m.
  const Row rows[] = {
      {"case of A-Z ignored", {"/l/B.kss", "/l/a.kss"}, {"/l/a.kss", "/l/B.kss"}},
      {"character by character",
       {"/l/pass2.kss", "/l/pass10.kss"},
       {"/l/pass10.kss", "/l/pass2.kss"}},
      {"the whole path", {"/m/a.kss", "/L/b.kss"}, {"/L/b.kss", "/m/a.kss"}},
      {"bytes beyond ASCII unsigned, after ASCII",
       {"/l/\xC3\xA9"
        "a.kss",
        "/l/z.kss"},
       {"/l/z.kss",
        "/l/\xC3\xA9"
        "a.kss"}},
      {"letters beyond ASCII by their bytes (UTF-8 \xC3\x89 before \xC3\xA9)",
       {"/l/\xC3\xA9"
        "a.kss",
        "/l/\xC3\x89"
        "z.kss"},
       {"/l/\xC3\x89"
        "z.kss",
        "/l/\xC3\xA9"
        "a.kss"}},
      {"equal but for case keep their order", {"/l/A.kss", "/l/a.kss"}, {"/l/A.kss", "/l/a.kss"}},
  };
  for (const Row& row : rows) EXPECT_EQ(SortedLogFiles(row.given), row.want) << row.name;
}

}  // namespace
}  // namespace zarvo
