#include "run/keeper/ProgressLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

TEST(Progress, LineShowsDoneRateAndTimeLeft) {
  std::ostringstream out;
  double now = 100.0;
  ProgressDisplay p(out, "replications", 1000, 100, [&] { return now; });
  EXPECT_EQ(p.line(100, 0.0), "100 of 1000 replications");
  // 50 in 25 s of this run: 2 per second, 850 left: 7 min 5 s.
  EXPECT_EQ(p.line(150, 25.0), "150 of 1000 replications, 2 per second, about 7 min 5 s left");
  EXPECT_EQ(p.line(1000, 450.0), "1000 of 1000 replications, 2 per second, done in 7 min 30 s");
  EXPECT_EQ(duration_text(7200 + 125), "2 h 2 min");
}

TEST(Progress, RedrawsInPlaceAtMostFourTimesASecond) {
  std::ostringstream out;
  double now = 0.0;
  ProgressDisplay p(out, "years", 10, 0, [&] { return now; });
  for (int i = 1; i <= 9; ++i) {
    now += 0.1;
    p.update(i);
  }
  now += 0.01;
  p.finish();
  const std::string text = out.str();
  // The first drawing, one every 0.25 s or more (at 0.3, 0.6, 0.9 s), and the last.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 5);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find("\r9 of 10 years"), std::string::npos);
}

}  // namespace
