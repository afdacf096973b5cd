/*
 * Refuses a mapping whose design variables overlap, by throwing at the first clash found. The
 * cluster and stratum are compared first, since that rule holds even without replicate weights.
 * The replicate names are then checked in order against each other and against a table of the
 * variables already taken.
 */
#include "DesignRoles.h"

#include <map>

#include "data/InputError.h"

namespace importer {

void check_design_roles(const Mapping& mapping, const std::vector<std::string>& replicates) {
  const Design& design = mapping.design;
  if (design.cluster.mapped && design.stratum.mapped &&
      design.cluster.variable == design.stratum.variable) {
    throw InputError(mapping.file + ": " + design.stratum.key + ": the stratum is " +
                     design.stratum.variable + ", the variable of the cluster (" +
                     design.cluster.key +
                     "): every stratum would hold a single cluster, a design with no variance; "
                     "map the survey's stratum variable, or leave the stratum out");
  }
  if (replicates.empty()) return;
  const std::string key = design.replicates.codes.key;
  // The variables of every other role, with the key that maps them.
  std::map<std::string, std::string> role_of;
  for (const RoleSpec& role : mapping.roles) {
    // A mapped role with an empty variable has no name to clash with. emplace keeps the first key
    // when two roles share a variable, so the message names the earlier one.
    if (role.mapped && !role.variable.empty()) role_of.emplace(role.variable, role.key);
  }
  for (const RoleSpec* role : {&design.cluster, &design.stratum}) {
    if (role->mapped) role_of.emplace(role->variable, role->key);
  }
  std::map<std::string, std::size_t> replicate_of;
  for (std::size_t r = 0; r < replicates.size(); ++r) {
    const std::string& name = replicates[r];
    // When the name is already there, emplace leaves the entry alone and returns it, so its number
    // is that of the earlier replicate: W1, W2, W1 reports replicates 1 and 3.
    const auto [at, added] = replicate_of.emplace(name, r + 1);
    if (!added) {
      throw InputError(mapping.file + ": " + key + ": " + name + " is named twice, as replicate " +
                       std::to_string(at->second) + " and as replicate " + std::to_string(r + 1) +
                       "; each replicate weight of the series is a variable of its own");
    }
    if (const auto other = role_of.find(name); other != role_of.end()) {
      const bool weight = other->second == mapping[Role::kWeight].key;
      throw InputError(mapping.file + ": " + key + ": replicate " + std::to_string(r + 1) + " is " +
                       name + ", the " +
                       (weight ? "full-sample survey weight" : "variable of " + other->second) +
                       " (" + other->second +
                       "); the replicate weights are the survey's perturbed weights, each a "
                       "variable of its own");
    }
  }
}

}  // namespace importer
