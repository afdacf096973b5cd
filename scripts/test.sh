#!/usr/bin/env bash
# Sets up, builds and runs every test with CTest. Process-group tests run under mpiexec; as root
# Open MPI needs the two "allow run as root" switches, which are set here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
cd "$build"
ctest --output-on-failure -j "$(( $(nproc) > 8 ? 8 : $(nproc) ))"
