/*
 * Reports numerical fall-backs by printing a line, then counting it.
 */
#include "models/FitDiagnostics.h"

#include <ostream>

void FitEvents::singular_start() {
  *out_ << "reached line 242\n";
  ++singular_starts_;
}

void FitEvents::singular() {
  *out_ << "singular\n";
  ++singular_;
}
