#pragma once
// The temporary files of the crash-safe writer (AtomicFile.h), and the removal of those that a
// killed writer left behind. A temporary is named
//     .<name>.tmp.<host>.<pid>.<counter>
// beside its target <name>: the host and process id of the writer say whether it can still be at
// work. A writer that is killed between creating its temporary and renaming it leaves the file
// for ever (a whole table of the importer, a bootstrap file of a long run), so before a process
// first writes a target it removes the temporaries of that target which a process of this host
// that no longer exists left. Temporaries of other hosts (a folder shared over the network) and of
// live processes are left alone.
#include <string>

// The temporary file name for `target` (a path; the temporary lies in the same folder) with the
// writer's counter `counter`.
std::string temporary_name_for(const std::string& target, unsigned counter);

// Removes the stale temporaries of `target`: the first call for a target scans its folder (each
// folder once per process); later calls for the same target do nothing. Failures to remove are
// ignored: a stale temporary wastes space but harms no result.
void remove_stale_temporaries(const std::string& target);
