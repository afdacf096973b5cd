#pragma once
// The report takes files only as one run record describes them. These checks stand between the
// sources the command line and the records name (ReportSources) and the statistics:
//   - a record whose run is not finished (status "running", "failed", "interrupted") is refused,
//     or, when the user asks for it (--unfinished), reported with a warning in every output;
//   - two records joined in one report (a point run's and a bootstrap run's) must describe the
//     same estimates: the same data, weighting and group size;
//   - records of pooled bootstrap runs must agree on everything but the seed (and the number of
//     replications), and their seeds must differ;
//   - a bootstrap file is taken only as its record counts it: the rows the record counts (rows
//     written after the record's last update are left out, with a note), a file holding fewer is
//     refused, and when the record gives the file's SHA-256 the file must have it.
// Every refusal is an InputError naming the records or the file and the difference.
#include <map>
#include <string>
#include <vector>

#include "report/inputs/ReportInputs.h"
#include "report/inputs/RunRecord.h"

// The differences between two records that make their estimates differ (gender, base year, data,
// weighting, group size, PIT values, centring, order of the chain, detailed decomposition), as
// "group size 4 and 1"; empty when they agree. With `pooling`, also the years and the bootstrap
// switch, which pooled bootstrap runs must share. The survey design of the replications (cluster,
// stratum, replicate weights and their variance) is compared when pooling and when both records
// are of bootstrap runs.
std::vector<std::string> record_differences(const RunRecord& a, const RunRecord& b, bool pooling);

// InputError when the two records describe different estimates.
void require_same_estimates(const RunRecord& a, const RunRecord& b);

// InputError when a bootstrap run's record `other` cannot be pooled with `first`: another
// setting, the same seed (the same draws twice), or replicate weights (the same replicates twice,
// whatever the seed).
void require_poolable(const RunRecord& first, const RunRecord& other);

// InputError when `other`, the run of the other order of the chain (--other-order), is not of the
// same study as `reported`: another setting than the order and the detail files, or, of bootstrap
// runs, another seed (their replications are paired by number, so they must be the same draws).
void require_other_order(const RunRecord& reported, const RunRecord& other);

// The warning every output carries for a record that is not finished, or empty when it is
// finished (or says nothing: a record of an older estimator). InputError for an unfinished run
// unless `allow_unfinished`.
std::string unfinished_warning(const RunRecord& record, bool allow_unfinished);

// Keeps of each year's replications only those the record counts; `notes` receives what was left
// out. InputError when a file holds fewer rows than counted or is not the file whose digest the
// record gives.
void take_counted(const RunRecord& record, std::vector<BootstrapYear>& years,
                  std::vector<std::string>& notes);

// The kept files of -detail 1 and of the wage coefficients beside a run's bootstrap files.
enum class KeptFile { detail, coefficients };

// Refuses a detail or wage coefficient file (by year) whose counted rows do not have the digest
// that the record of the run that wrote it gives: the record that names the file, else the first
// that gives a digest of that year's file. A record without such digests (one written before
// they existed) vouches for nothing and the file is taken as it is. InputError names the file.
void check_kept_files(const std::vector<RunRecord>& records,
                      const std::vector<std::pair<int, std::string>>& files, KeptFile kind);

// Appends the replications of a pooled run to those of the same years; both must hold the same
// years. `source` names the pooled run in messages.
void pool_replications(std::vector<BootstrapYear>& into, std::vector<BootstrapYear> more,
                       const std::string& source);
