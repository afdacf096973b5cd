/*
 * Draws a counter line over itself and estimates the remaining time from the pace of this run. The
 * constructor, update() and finish() all go through draw(), which takes its text from line();
 * update() skips drawings that come too soon after the last.
 */
#include "run/keeper/ProgressLine.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace {
constexpr double kRedrawSeconds = 0.25;
}

std::string duration_text(double seconds) {
  // Rounded before the unit is chosen, so 59.6 gives "1 min 0 s" and not "60 s".
  const long s = std::lround(seconds);
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
  return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

double ProgressDisplay::steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ProgressDisplay::ProgressDisplay(std::ostream& out, std::string unit, std::int64_t total,
                                 std::int64_t done, Clock clock)
    : out_(out),
      unit_(std::move(unit)),
      total_(total),
      first_(done),
      done_(done),
      clock_(std::move(clock)),
      started_(clock_()) {
  draw(done_, started_);
}

std::string ProgressDisplay::line(std::int64_t done, double seconds) const {
  std::string text = std::to_string(done) + " of " + std::to_string(total_) + " " + unit_;
  // Work already on file is left out of the rate: from 40 to 70 of 100 in 10 s is 3 per second, so
  // about 10 s are left.
  const std::int64_t this_run = done - first_;
  if (this_run > 0 && seconds > 0) {
    const double rate = static_cast<double>(this_run) / seconds;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3g", rate);
    text += ", " + std::string(buffer) + " per second";
    if (done < total_) {
      text += ", about " + duration_text(static_cast<double>(total_ - done) / rate) + " left";
    } else {
      text += ", done in " + duration_text(seconds);
    }
  }
  return text;
}

void ProgressDisplay::draw(std::int64_t done, double now) {
  std::string text = line(done, now - started_);
  const std::size_t length = text.size();
  // Spaces cover the tail of a longer earlier line, which "\r" alone would leave visible.
  if (length < width_) text.append(width_ - length, ' ');
  width_ = std::max(width_, length);
  out_ << "\r" << text << std::flush;
  drawn_ = now;
}

void ProgressDisplay::update(std::int64_t done) {
  // Stored even when nothing is drawn, so that finish() shows the last count.
  done_ = done;
  const double now = clock_();
  if (now - drawn_ >= kRedrawSeconds) draw(done, now);
}

void ProgressDisplay::finish() {
  draw(done_, clock_());
  out_ << "\n" << std::flush;
}

void ProgressDisplay::clear() {
  out_ << "\r" << std::string(width_, ' ') << "\r";
  width_ = 0;
  // A time this far back makes the next update() redraw at once.
  drawn_ = -1e300;
}
