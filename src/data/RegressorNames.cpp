/*
 * Builds regressor names by appending them block by block, so a name's index is its position in
 * the row and the order of the pushes must follow the row's layout.
 */
#include "data/RegressorNames.h"

namespace {

// The polynomial term of degree k in experience, scaled as the sample scales it (x^k / 10^(k-1)).
std::string experience_power(int k) {
  static const char* const kScaled[] = {"experience", "experience^2/100", "experience^3/1000",
                                        "experience^4/10000"};
  // The table has four entries and no bounds check, so k must lie in 1..4.
  return kScaled[k - 1];
}

}  // namespace

std::vector<std::string> x_row_names(int M) {
  std::vector<std::string> names = {"constant"};
  for (int j = 2; j <= 6; ++j) names.push_back("education=" + std::to_string(j) + " (c)");
  names.push_back("nonwhite");
  names.push_back("married");
  for (int k = 1; k <= 4; ++k) names.push_back(experience_power(k));
  for (int j = 2; j <= 6; ++j) {
    for (int k = 1; k <= 4; ++k) {
      names.push_back(experience_power(k) + "*education=" + std::to_string(j) + " (c)");
    }
  }
  for (int g = 3; g <= 6; ++g) names.push_back("group=" + std::to_string(g));
  // The blocks above give 1 + 5 + 2 + 4 + 20 + 4 = 36 names and the regions add M - 1, so M = 5
  // yields 40.
  for (int r = 2; r <= M; ++r) names.push_back("region=" + std::to_string(r));
  return names;
}

std::vector<std::string> design_row_names(int M) {
  const std::vector<std::string> x = x_row_names(M);
  std::vector<std::string> names = x;
  names.push_back("p");
  // Starts at 1 because x[0] is the constant, whose product with p is the plain "p" already added.
  for (std::size_t j = 1; j < x.size(); ++j) names.push_back("p*" + x[j]);
  return names;
}
