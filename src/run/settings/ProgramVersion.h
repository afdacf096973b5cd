#pragma once
// The program's version: `git describe --always --dirty` of the source tree it was built from,
// or "unknown" when it was not built from a git checkout.
const char* program_version();
