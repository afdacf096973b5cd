#pragma once
// Where a run's output files go: the -outdir folder when one is given, else the working
// directory (names without a folder).
#include <string>

#include "run/CommandLine.h"

// `name` (a bare file name) inside the output folder of the settings.
std::string output_path(const RunSettings& settings, const std::string& name);
