#pragma once
// The rules that keep the design's variables apart: a cluster and a stratum read from the same
// variable would make every stratum one cluster (a design with no variance), and a replicate
// weight named twice, or that is the survey weight or a variable of another role, would give a
// series of replicates that is not the survey's (a variance with the wrong terms).
#include <string>
#include <vector>

#include "Mapping.h"

namespace importer {

// Raises InputError naming the mapping file, the key and the variables. `replicates` are the
// replicate weights' names in replicate order, as resolved against the extract.
void check_design_roles(const Mapping& mapping, const std::vector<std::string>& replicates);

}  // namespace importer
