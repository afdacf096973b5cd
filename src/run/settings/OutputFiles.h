#pragma once
// Where a run's output files go: the -outdir folder when one is given, else the working
// directory (names without a folder).
#include <string>

#include "run/settings/RunSettings.h"

// `name` (a bare file name) inside the output folder of the settings.
std::string output_path(const RunSettings& settings, const std::string& name);

// Makes the output folder of the settings when it is missing (process 0, which alone writes
// there). Raises UnwritableOutput(folder) when it cannot be made.
void make_output_directory(const RunSettings& settings);
