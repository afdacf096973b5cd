#include "models/FitDiagnostics.h"

#include <ostream>

void FitEvents::reached_line_242() {
  *out_ << "reached line 242\n";
  ++reached_line_242_;
}

void FitEvents::singular() {
  *out_ << "singular\n";
  ++singular_;
}
