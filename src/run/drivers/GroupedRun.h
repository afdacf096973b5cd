#pragma once
// A run in process groups: the world is split into groups of settings.group_size processes
// (the whole world when it is 0), the groups take replications (with bootstrap) or whole years
// (without) from a shared work list as they become free, and world process 0 prints and writes
// everything in the order of a run in one group, so that standard output, the bootstrap files
// and the results table do not depend on the number of groups.
#include "run/keeper/RunBookkeeping.h"
#include "run/settings/RunSettings.h"

// Collective over the world. Returns the exit status of this process; `book` keeps the run's
// record and results table, and ends the run on a fault (RunBookkeeping::Drive::groups).
int run_in_groups(RunBookkeeping& book, int world_rank, int world_size,
                  const RunSettings& settings);
