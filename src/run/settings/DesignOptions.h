#pragma once
// The options of the survey design (-cluster, -strata, -repweights, -repvariance) and the rules
// by which they combine with each other and with -bootstrap, -iterations and -weights.
#include <vector>

#include "run/settings/CommandLine.h"
#include "run/settings/RunSettings.h"

// The option rows of the design, in the order the help text lists them.
std::vector<RunOption> design_options();

// After every pair of the command line is applied: checks that the design options fit together
// and with the rest of the line, and turns replicate weights into their replications (bootstrap
// on, iterations N). Raises BadCommandLine with the reason. Without design options it changes
// nothing.
void resolve_design_options(RunSettings& settings);
