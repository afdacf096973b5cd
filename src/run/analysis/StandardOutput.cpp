/*
 * Forces buffered text out, so a delayed write failure throws here.
 */
#include "run/analysis/StandardOutput.h"

#include <ostream>

#include "foundation/IOException.h"

void check_standard_output(std::ostream& out) {
  if (!out.flush()) throw UnwritableOutput("standard output");
}
