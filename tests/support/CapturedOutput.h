#pragma once
// Standard output captured while the object lives: what is written to std::cout goes to a string
// instead, and the stream's buffer and format state (flags, precision, fill) are put back when the
// object goes, so that a test of code that changes the format leaves none of it behind.
#include <iostream>
#include <sstream>
#include <string>

class CapturedCout {
 public:
  CapturedCout() : old_(std::cout.rdbuf(text_.rdbuf())) { saved_.copyfmt(std::cout); }
  ~CapturedCout() {
    std::cout.rdbuf(old_);
    std::cout.copyfmt(saved_);
  }
  CapturedCout(const CapturedCout&) = delete;
  CapturedCout& operator=(const CapturedCout&) = delete;

  std::string str() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* old_;
  std::ios saved_{nullptr};
};
