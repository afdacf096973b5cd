#include "run/analysis/Replication.h"

bool SideDiagnostics::flagged() const {
  if (singular != 0) return true;
  for (const LogitFit& fit : fits) {
    if (fit.outcome != StrongConvergence) return true;
  }
  return false;
}
