#pragma once
// Standard output carries a line per replication; a write that fails there (a full device, a
// closed pipe) must not pass for a complete run.
#include <iosfwd>

// Raises UnwritableOutput("standard output") when `out` has failed (after a flush, a failed write
// leaves the stream bad), so that the run ends with status 1 and the message
// "Error: standard output: cannot be written".
void check_standard_output(std::ostream& out);
