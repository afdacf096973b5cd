#pragma once
// The names of the report's output files. Every output carries the gender
// ("decomposition_women.csv", "levels_men.pdf", "distribution-1990_women.caption.txt"), so that the
// reports of the two genders can share a folder without one replacing the other's files; without a
// known gender the bare name is kept ("decomposition.csv").
#include <optional>
#include <string>

// stem + "_men" or "_women" (gender 1 or 2) + extension; stem + extension without a gender.
std::string output_name(const std::string& stem, const std::string& extension,
                        std::optional<int> gender);
