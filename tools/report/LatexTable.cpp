/*
 * Builds the text of a longtable from ready TeX pieces, along with the labels and stacked column
 * heads that go into it; nothing here escapes its input, so callers pass text that is already
 * valid TeX.
 */
#include "LatexTable.h"

std::string gender_slug(const RunDescription& run) {
  // An unset gender gets its own slug; a set value other than 1 gives women.
  if (!run.gender) return "gender-unknown";
  return *run.gender == 1 ? "men" : "women";
}

// With what = "decomposition-shares", gender 1 and base year 1990 the label is
// tab:decomposition-shares-men-1990.
std::string latex_label(const std::string& what, const RunDescription& run) {
  return "tab:" + what + "-" + gender_slug(run) + "-" +
         (run.base_year ? std::to_string(*run.base_year) : std::string("base-unknown"));
}

std::string stacked_head(const std::vector<std::string>& lines) {
  if (lines.size() == 1) return lines.front();
  // The [b] lines up the last line of a stacked head with heads of one line.
  std::string cell = "\\begin{tabular}[b]{@{}c@{}}";
  for (std::size_t k = 0; k < lines.size(); ++k) cell += (k == 0 ? "" : "\\\\") + lines[k];
  return cell + "\\end{tabular}";
}

std::string latex_longtable(const LatexTable& t) {
  const std::string n = std::to_string(t.column_count);
  // This brace opens a group that ends after the table, so the size and length settings do not
  // leak into the document.
  std::string tex = "{";
  if (t.small) tex += "\\footnotesize\\setlength{\\tabcolsep}{" + t.column_gap + "}";
  // Spread over the text width, as the caption and the notes are.
  tex +=
      "\\setlength{\\LTleft}{0pt}\\setlength{\\LTright}{0pt}\\setlength{\\LTcapwidth}{"
      "\\linewidth}\n";
  tex += "\\begin{longtable}{@{\\extracolsep{\\fill}}" + t.columns + "@{}}\n";
  tex += "\\caption[" + t.short_caption + "]{" + t.caption + "}\\label{" + t.label + "}\\\\\n";
  // t.head must end its own row, because \midrule follows it directly.
  tex += "\\toprule\n" + t.head + "\\midrule\n\\endfirsthead\n";
  tex += "\\multicolumn{" + n + "}{@{}l}{\\footnotesize\\emph{Table \\thetable, continued}}\\\\\n";
  tex += "\\toprule\n" + t.head + "\\midrule\n\\endhead\n";
  tex += "\\midrule\n\\multicolumn{" + n +
         "}{r@{}}{\\footnotesize\\emph{continued on the next page}}\\\\\n\\endfoot\n";
  tex += "\\bottomrule\n";
  if (!t.notes.empty()) {
    std::string notes;
    for (const std::string& note : t.notes) notes += (notes.empty() ? "" : " ") + note;
    // A box of no width, so that the notes (as wide as the text) do not widen the last column.
    tex += "\\multicolumn{" + n + "}{@{}l@{}}{\\makebox[0pt][l]{\\parbox[t]{\\linewidth}{" +
           "\\rule{0pt}{2.6ex}\\footnotesize\\emph{Notes:} " + notes + "}}}\\\\\n";
  }
  tex += "\\endlastfoot\n";
  tex += t.body;
  tex += "\\end{longtable}}\n";
  return tex;
}
