/*
 * Tests ColumnCover, which splits the key range from..to into equal columns and gives each column
 * the share of its width covered by the spans.
 */
#include "decoder/column_cover.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvo {
namespace {

TEST(ColumnCover, EachColumnTellsTheShareOfItsKeysCovered) {
  struct Case {
    const char* name;
    std::vector<KeySpan> spans;
    double from, to;
    int columns;
    std::vector<double> want;
  };
  // For example, 0 to 100 in two columns of width 50: the first covers 10 + 5 keys, giving 0.3,
  // and the second covers 10, giving 0.2. Spans are clipped to the view, and no columns give an
  // empty result.
  const Case cases[] = {
      {"none", {}, 0, 4, 4, {0, 0, 0, 0}},
      {"a band over whole columns", {{1, 3}}, 0, 4, 4, {0, 1, 1, 0}},
      {"edges within columns", {{0.5, 2.25}}, 0, 4, 4, {0.5, 1, 0.25, 0}},
      {"several spans in one wide column", {{0, 10}, {20, 25}, {90, 100}}, 0, 100, 2, {0.3, 0.2}},
      {"spans reaching past the view", {{-50, 1}, {3.5, 70}}, 0, 4, 4, {1, 0, 0, 0.5}},
      {"spans outside the view", {{-5, -1}, {9, 12}}, 0, 4, 2, {0, 0}},
      {"no columns", {{0, 1}}, 0, 4, 0, {}},
  };
  for (const Case& row : cases) {
    const std::vector<double> got = ColumnCover(row.spans, row.from, row.to, row.columns);
    ASSERT_EQ(got.size(), row.want.size()) << row.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // A tolerance is used because the shares are sums of fractions that need not be exact in
      // binary.
      EXPECT_NEAR(got[i], row.want[i], 1e-12) << row.name << ", column " << i;
    }
  }
}

}  // namespace
}  // namespace zarvo
