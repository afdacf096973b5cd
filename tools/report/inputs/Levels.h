#pragma once
// The five estimates r1 .. r5 a results table or a bootstrap replication gives for one year
// (statistics/Decomposition.h says what each is).
#include <array>

using Levels = std::array<double, 5>;  // r1 .. r5
