/*
 * Joins the parts of a name; any gender value other than 1 gives the women's suffix.
 */
#include "report/outputs/OutputNames.h"

std::string output_name(const std::string& stem, const std::string& extension,
                        std::optional<int> gender) {
  if (!gender) return stem + extension;
  return stem + (*gender == 1 ? "_men" : "_women") + extension;
}
