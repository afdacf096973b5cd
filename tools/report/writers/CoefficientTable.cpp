/*
 * Turns the recorded wage equation and first-step threshold logits of each report year into CSV,
 * Markdown and LaTeX. Data runs one way: find_coefficient_files picks a bootstrap file per year,
 * year_equations joins the record's estimates with the draws that read_coefficient_file takes from
 * it, and the three writers only format the resulting YearEquation values. A year without draws
 * still passes through, with estimates and no standard errors. The CSV carries the coefficients
 * alone, while the Markdown and LaTeX texts also hold the threshold logits.
 */
#include "report/writers/CoefficientTable.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SurveyTable.h"
#include "report/formats/CsvFormat.h"
#include "report/formats/LatexTable.h"
#include "report/formats/TextEscaping.h"
#include "report/formats/ValueText.h"
#include "report/model/Table.h"
#include "report/statistics/ReportCautions.h"
#include "report/writers/MarkdownWriter.h"

namespace {

// The first record that lists regressors for the year wins, so the order of the records decides
// between duplicates. A record that has the year but no regressors is passed over. The pointer
// leads into the caller's records and lives only as long as they do; null means that no record has
// an equation for the year.
const RecordYear* record_year(const std::vector<RunRecord>& records, int year) {
  for (const RunRecord& record : records) {
    const auto found = record.years.find(year);
    if (found != record.years.end() && !found->second.regressors.empty()) return &found->second;
  }
  return nullptr;
}

// The point estimate comes from the record and the spread from one column of the draws. Each row
// must be longer than `column`; read_coefficient_file ensures this by checking the table's width.
// Without draws the summary rests on the point alone.
Summary coefficient_summary(double point, const std::vector<std::vector<double>>& draws,
                            std::size_t column) {
  if (draws.empty()) return point_only(point);
  std::vector<double> values;
  for (const std::vector<double>& row : draws) values.push_back(row[column]);
  Summary s = summarise_draws(values, point);
  // The table gives standard errors only: an interval of each of 80 coefficients says little.
  s.ci_low = s.ci_high = std::nan("");
  return s;
}

// Four significant digits in TeX's math mode ("-1.234", "2.1\times10^{-5}").
std::string tex_number(double value) {
  // A missing value becomes an empty cell. Callers that add parentheses test for NaN first, since
  // they would otherwise print "()".
  if (std::isnan(value)) return "";
  if (std::isinf(value)) return value > 0 ? "$\\infty$" : "$-\\infty$";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4g", value);
  std::string text = buffer;
  const std::size_t e = text.find('e');
  if (e != std::string::npos) {
    // printf writes the exponent with a sign and at least two digits, and stoi drops the plus and
    // the leading zero: 0.000021 gives "2.1e-05", the exponent -5 and then "2.1\times10^{-5}".
    const int exponent = std::stoi(text.substr(e + 1));
    text = text.substr(0, e) + "\\times10^{" + std::to_string(exponent) + "}";
  }
  return "$" + text + "$";
}

// A regressor's name for TeX: powers raised, products with a times sign.
std::string latex_regressor(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The one character after the caret is raised and skipped, so "p*age^2" becomes "p $\times$
    // age$^{2}$". A caret at the very end has nothing to raise and goes through latex_escape like
    // other characters.
    if (name[i] == '^' && i + 1 < name.size()) {
      out += "$^{" + std::string(1, name[i + 1]) + "}$";
      ++i;
    } else if (name[i] == '*') {
      out += " $\\times$ ";
    } else {
      out += latex_escape(std::string(1, name[i]));
    }
  }
  return out;
}

// A count that was not recorded gives an empty cell, which keeps it apart from a recorded 0.
std::string fit_count(const std::optional<int>& n) { return n ? std::to_string(*n) : ""; }

std::string outcome_text(const std::string& outcome) {
  if (outcome == "no_improvement") return "no improvement";
  return outcome;
}

// The threshold logits of both sides, threshold by threshold.
std::size_t threshold_count(const YearEquation& y) {
  // The two sides may have different numbers of fits. The longer one sets the number of table
  // rows, and fit_at returns null for the side that has run out: with 5 and 3 fits, rows 4 and 5
  // have an empty second half.
  return std::max(y.fits_year.size(), y.fits_base.size());
}

const RecordFit* fit_at(const std::vector<RecordFit>& fits, std::size_t j) {
  return j < fits.size() ? &fits[j] : nullptr;
}

// The base year's number may be unknown, so its side then goes by words alone. Both writers use
// this name in headings and titles, which keeps the wording the same in each.
std::string side_name(const YearEquation& y, const RunDescription& run, bool base) {
  if (!base) return std::to_string(y.year);
  return run.base_year ? std::to_string(*run.base_year) + " (base year)" : "base year";
}

}  // namespace

// Reads at most `limit` replications, in file order, and throws InputError when the file does not
// fit the year or the number of regressors. The returned rows keep the year in column 0, so
// coefficient indices start at 1. A table without rows skips the width check and gives an empty
// result, which coefficient_summary takes as "no draws".
std::vector<std::vector<double>> read_coefficient_file(const std::string& path, int year,
                                                       std::size_t regressors, std::size_t limit) {
  LoadData reader;
  const Matrix table = reader.LoadTxt(path);
  // One column for the year, then one block of coefficients for each side: 40 regressors need 1 +
  // 2 * 40 = 81 columns.
  const std::size_t columns = 1 + 2 * regressors;
  if (table.rows() > 0 && static_cast<std::size_t>(table.cols()) != columns) {
    throw InputError(path + ": expected " + std::to_string(columns) +
                     " columns (the year and both sides' " + std::to_string(regressors) +
                     " wage coefficients), found " + std::to_string(table.cols()));
  }
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < table.rows() && rows.size() < limit; ++i) {
    // Only rows up to the limit are checked, as later ones are not used. The message counts rows
    // from 1.
    if (table(i, 0) != year) {
      throw InputError(path + ": row " + std::to_string(i + 1) + " is not of year " +
                       std::to_string(year));
    }
    rows.emplace_back(table.row(i), table.row(i) + table.cols());
  }
  return rows;
}

// Gives at most one coefficient file for each entry of bootstrap_files, in the same order. A path
// named by a record takes precedence over the conventional file name next to the bootstrap file.
// Years whose file does not exist are dropped without an error, and their tables then show
// estimates only.
std::vector<std::pair<int, std::string>> find_coefficient_files(
    const std::vector<RunRecord>& records,
    const std::vector<std::pair<int, std::string>>& bootstrap_files, std::optional<int> gender) {
  std::vector<std::pair<int, std::string>> files;
  for (const auto& [year, bootstrap] : bootstrap_files) {
    std::string path;
    for (const RunRecord& record : records) {
      const auto found = record.coefficient_files.find(year);
      if (found != record.coefficient_files.end()) {
        path = found->second;
        break;
      }
    }
    // The conventional name contains the gender, so it can be built only when that is known. A
    // path from a record is not replaced here, even if it turns out not to exist.
    if (path.empty() && gender) {
      path = (std::filesystem::path(bootstrap).parent_path() /
              survey::coefficient_file_name(*gender, year))
                 .string();
    }
    // With an error_code, is_regular_file reports a failed lookup as false instead of throwing, so
    // an unreadable path counts as absent.
    std::error_code error;
    if (!path.empty() && std::filesystem::is_regular_file(path, error)) {
      files.emplace_back(year, path);
    }
  }
  return files;
}

// Follows the order of the report and leaves out years for which no record holds regressors.
// Errors from read_coefficient_file pass through to the caller, so one mismatched file stops the
// whole set.
std::vector<YearEquation> year_equations(const std::vector<YearReport>& report,
                                         const std::vector<RunRecord>& records,
                                         const std::vector<std::pair<int, std::string>>& files) {
  std::vector<YearEquation> out;
  for (const YearReport& year : report) {
    const RecordYear* entry = record_year(records, year.year);
    if (entry == nullptr) continue;
    YearEquation eq;
    eq.year = year.year;
    eq.fits_year = entry->fits_year;
    eq.fits_base = entry->fits_base;
    const std::size_t d = entry->regressors.size();
    std::vector<std::vector<double>> draws;
    for (const auto& [file_year, path] : files) {
      if (file_year != year.year) continue;
      // Takes no more coefficient rows than the replications the report read for this year: with
      // 300 read and 500 rows in the file, the first 300 count. Without a bootstrap in the report,
      // the largest size_t value means no limit.
      const std::size_t limit = year.has_bootstrap
                                    ? static_cast<std::size_t>(year.replications_read)
                                    : static_cast<std::size_t>(-1);
      draws = read_coefficient_file(path, year.year, d, limit);
      eq.file = path;
    }
    const double nan = std::nan("");
    for (std::size_t j = 0; j < d; ++j) {
      // The lists of estimates may be shorter than the list of regressors; the missing ones become
      // NaN rather than being read past the end.
      const double b_year = j < entry->coefficients_year.size() ? entry->coefficients_year[j] : nan;
      const double b_base = j < entry->coefficients_base.size() ? entry->coefficients_base[j] : nan;
      // Column 0 is the year, the survey year's block starts at 1 and the base side's at 1 + d.
      // With d = 3 and j = 2, the two draws columns are 3 and 6, the last of each block.
      eq.coefficients.push_back({entry->regressors[j], coefficient_summary(b_year, draws, 1 + j),
                                 coefficient_summary(b_base, draws, 1 + d + j)});
    }
    out.push_back(std::move(eq));
  }
  return out;
}

// Writes one line per year, side and regressor, the survey year's side before the base side. The
// position counts from 0 and follows the record's order of regressors, so it can restore that
// order after sorting.
std::string equations_csv(const std::vector<YearEquation>& years, const RunDescription& run) {
  std::string csv = "year,side,position,regressor,estimate,se,replications,gender,base_year";
  // unfinished_column supplies the end of the heading here and the matching end of each data line
  // below. Both must stay last, or headings and values no longer line up.
  csv += unfinished_column(run, true) + "\n";
  const std::string note = unfinished_column(run, false);
  const std::string gender = run.gender ? std::to_string(*run.gender) : "";
  const std::string base_year = run.base_year ? std::to_string(*run.base_year) : "";
  for (const YearEquation& y : years) {
    for (const bool base : {false, true}) {
      for (std::size_t j = 0; j < y.coefficients.size(); ++j) {
        // A negative number of replications stands for none and is written as an empty field.
        const CoefficientSummary& c = y.coefficients[j];
        const Summary& s = base ? c.base : c.year;
        // Regressor names hold no comma; "*" and "=" need no quoting.
        csv += std::to_string(y.year) + (base ? ",base," : ",year,") + std::to_string(j) + ',' +
               c.regressor + ',' + csv_number(s.estimate) + ',' + csv_number(s.se) + ',' +
               (s.replications >= 0 ? std::to_string(s.replications) : "") + ',' + gender + ',' +
               base_year + note + '\n';
      }
    }
  }
  return csv;
}

// Builds the page from top to bottom: title, the run's warnings, coefficients with their notes,
// then the threshold logits with theirs. Each regressor takes one row, with the standard error in
// the same cell as its estimate.
std::string equation_markdown(const YearEquation& y, const RunDescription& run) {
  std::string md = "# Wage equation, " + std::to_string(y.year) + "\n\n**" + gender_label(run) +
                   ", " + std::to_string(y.year) + " against " + side_name(y, run, true) + "**\n\n";
  if (const std::string warnings = markdown_warning_lines(run); !warnings.empty()) {
    md += warnings + "\n";
  }
  md += "| Regressor | " + side_name(y, run, false) + " | " + side_name(y, run, true) + " |\n";
  md += "|:---|---:|---:|\n";
  for (const CoefficientSummary& c : y.coefficients) {
    md += "| " + c.regressor + " |";
    for (const Summary* s : {&c.year, &c.base}) {
      md += " " + significant_text(s->estimate);
      // Without draws the standard error is NaN, and the cell then holds the estimate without
      // parentheses.
      if (!std::isnan(s->se)) md += " (" + significant_text(s->se) + ")";
      md += " |";
    }
    md += "\n";
  }
  md +=
      "\n- Second step: least squares of the hourly wage on the design row of each working row: "
      "the regressors, then each times the first-step probability p of the row's hours category "
      "(the control-function terms, \"p*...\"). \"(c)\": education dummies centred on the "
      "sample's shares.\n";
  md += "- Wage regression: " +
        (run.wage_regression.empty() ? std::string("not recorded")
                                     : markdown_text(run.wage_regression)) +
        ".\n";
  if (!y.file.empty()) {
    md += "- Bootstrap standard errors in parentheses, from " + markdown_code(y.file) + ".\n";
  } else {
    md += "- No coefficient file of bootstrap replications: estimates only.\n";
  }

  md += "\n## Threshold logits of the first step\n\n";
  md += "| Threshold | Rows below (" + side_name(y, run, false) +
        ") | Iterations | Outcome | Rows "
        "below (" +
        side_name(y, run, true) + ") | Iterations | Outcome |\n";
  md += "|---:|---:|---:|:---|---:|---:|:---|\n";
  for (std::size_t j = 0; j < threshold_count(y); ++j) {
    md += "| " + std::to_string(j + 1) + " |";
    for (const RecordFit* f : {fit_at(y.fits_year, j), fit_at(y.fits_base, j)}) {
      // A side without this threshold still needs its three cells, or the other side's values
      // would move under the wrong headings.
      if (f == nullptr) {
        md += " | | |";
      } else {
        md += " " + fit_count(f->rows_below) + " | " + fit_count(f->iterations) + " | " +
              outcome_text(f->outcome) + " |";
      }
    }
    md += "\n";
  }
  md +=
      "\n- Threshold m: the logit of P(hours < m), fitted over every row of the table; rows "
      "below: the rows with fewer than m hundred hours a year.\n";
  return md;
}

// Returns two long tables in one TeX fragment, c for the coefficients and f for the threshold
// logits. Their labels have different stems and include the year, so the fragments of several
// years can be told apart in one document.
std::string equation_latex(const YearEquation& y, const RunDescription& run) {
  const std::string subject =
      gender_label(run) + ", " + std::to_string(y.year) + " against " + side_name(y, run, true);
  LatexTable c;
  c.columns = "lrrrr";
  c.column_count = 5;
  c.small = true;
  c.short_caption = "Wage equation";
  c.caption = latex_escape("Wage equation (second step): " + subject);
  c.label = "tab:" + label_stem("wage-equation-" + std::to_string(y.year), run);
  // The estimate and its standard error have columns of their own here, hence 1 + 2 * 2 = 5.
  // Without a coefficient file the columns stay and only their "(SE)" heading is left blank.
  c.head = " & \\multicolumn{2}{c}{" + latex_escape(side_name(y, run, false)) +
           "} & \\multicolumn{2}{c}{" + latex_escape(side_name(y, run, true)) + "} \\\\\n" +
           "\\cmidrule(lr){2-3}\\cmidrule(lr){4-5}\nRegressor & Coefficient & " +
           (y.file.empty() ? "" : "(SE)") + " & Coefficient & " + (y.file.empty() ? "" : "(SE)") +
           " \\\\\n";
  for (const CoefficientSummary& k : y.coefficients) {
    c.body += latex_regressor(k.regressor);
    for (const Summary* s : {&k.year, &k.base}) {
      c.body += " & " + tex_number(s->estimate) + " & ";
      if (!std::isnan(s->se)) c.body += "(" + tex_number(s->se) + ")";
    }
    c.body += " \\\\\n";
  }
  // The warnings must stay at the front: the second table takes its opening notes from the first
  // run.warnings.size() entries of this list.
  std::vector<std::string> notes = warning_notes(run);
  notes.insert(
      notes.end(),
      {"Least squares of the hourly wage on the design row of each working row: the regressors, "
       "then each times the first-step probability p of the row's hours category (the "
       "control-function terms, p x ...). (c): education dummies centred on the sample's shares.",
       "Wage regression: " +
           (run.wage_regression.empty() ? std::string("not recorded") : run.wage_regression) +
           "."});
  if (!y.file.empty()) {
    notes.push_back(
        "Bootstrap standard errors in parentheses: the standard deviation of the "
        "replications' coefficients.");
  } else {
    notes.push_back("Point estimates without bootstrap.");
  }
  // Notes are collected as plain text and escaped once, here. The second table copies them after
  // this step, so it escapes only the note it adds itself.
  for (std::string& note : notes) note = latex_escape(note);
  c.notes = notes;

  LatexTable f;
  f.columns = "rrrlrrl";
  f.column_count = 7;
  f.small = true;
  f.short_caption = "Threshold logits";
  f.caption = latex_escape("Threshold logits of the first step: " + subject);
  f.label = "tab:" + label_stem("threshold-logits-" + std::to_string(y.year), run);
  f.head = " & \\multicolumn{3}{c}{" + latex_escape(side_name(y, run, false)) +
           "} & \\multicolumn{3}{c}{" + latex_escape(side_name(y, run, true)) + "} \\\\\n" +
           "\\cmidrule(lr){2-4}\\cmidrule(lr){5-7}\nThreshold & Rows below & Iterations & Outcome "
           "& Rows below & Iterations & Outcome \\\\\n";
  for (std::size_t j = 0; j < threshold_count(y); ++j) {
    f.body += std::to_string(j + 1);
    for (const RecordFit* fit : {fit_at(y.fits_year, j), fit_at(y.fits_base, j)}) {
      if (fit == nullptr) {
        // Each ampersand opens one empty cell, so three of them keep the row at 1 + 3 + 3 = 7
        // columns.
        f.body += " & & &";
      } else {
        f.body += " & " + fit_count(fit->rows_below) + " & " + fit_count(fit->iterations) + " & " +
                  latex_escape(outcome_text(fit->outcome));
      }
    }
    f.body += " \\\\\n";
  }
  // The run's warnings, which open the notes of the coefficients, open these too.
  f.notes.assign(c.notes.begin(),
                 c.notes.begin() + static_cast<std::ptrdiff_t>(run.warnings.size()));
  f.notes.push_back(latex_escape(
      "Threshold m: the logit of P(hours < m), fitted over every row of the table; rows below: "
      "the rows with fewer than m hundred hours a year. Outcome of the maximiser: strong (gradient "
      "and last step small), weak (only the gradient test passed), no improvement, or limit "
      "(iteration limit)."));
  return "% Written by earndecomp-report: " + latex_escape(subject) +
         ".\n% The wage equation and the threshold logits, for \\input; the document needs "
         "\\usepackage{booktabs,longtable}.\n" +
         latex_longtable(c) + "\n" + latex_longtable(f);
}
