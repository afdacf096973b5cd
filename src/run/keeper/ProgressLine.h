#pragma once
// The progress line of a long run (-progress 1) on standard error: work done of the total, the
// rate and an estimate of the time left, redrawn in place ("\r") at most a few times a second.
// Under a launcher a process's standard error is never a terminal, so the display is asked
// for, never guessed.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

class ProgressDisplay {
 public:
  using Clock = std::function<double()>;  // seconds from any fixed point

  // `unit` names the work ("replications", "years"); `done` counts what was already on file.
  ProgressDisplay(std::ostream& out, std::string unit, std::int64_t total, std::int64_t done,
                  Clock clock = steady_seconds);

  // `done` pieces of work are finished; redraws when the last drawing is old enough.
  void update(std::int64_t done);
  // Draws the final state and ends the line.
  void finish();
  // Blanks the line, so that a warning printed next starts on a clean line; the next update
  // draws it again.
  void clear();

  // The text of the line for `done` pieces after `seconds` of this run.
  std::string line(std::int64_t done, double seconds) const;

  static double steady_seconds();

 private:
  void draw(std::int64_t done, double now);

  std::ostream& out_;
  std::string unit_;
  std::int64_t total_;
  std::int64_t first_;  // done when this run started
  std::int64_t done_;
  Clock clock_;
  double started_;
  double drawn_ = -1e300;
  std::size_t width_ = 0;  // of the longest line drawn, to blank what a shorter one leaves
};

// "45 s", "12 min 5 s", "3 h 20 min".
std::string duration_text(double seconds);
