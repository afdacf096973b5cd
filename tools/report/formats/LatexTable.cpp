#include "report/formats/LatexTable.h"

#include <utility>

#include "report/formats/TextEscaping.h"

std::string stacked_head(const std::vector<std::string>& lines) {
  if (lines.size() == 1) return lines.front();
  std::string cell = "\\begin{tabular}[b]{@{}c@{}}";
  for (std::size_t k = 0; k < lines.size(); ++k) cell += (k == 0 ? "" : "\\\\") + lines[k];
  return cell + "\\end{tabular}";
}

namespace {

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The body without a closing \addlinespace (the bottom rule follows).
std::string trimmed_body(const std::string& body) {
  const std::string space = "\\addlinespace\n";
  return ends_with(body, space) ? body.substr(0, body.size() - space.size()) : body;
}

std::string joined_notes(const LatexTable& t) {
  std::string notes;
  for (const std::string& note : t.notes) notes += (notes.empty() ? "" : " ") + note;
  return notes;
}

// The size and column gaps of the table, set before it.
std::string table_size(const LatexTable& t) {
  // The fill between the columns spreads a narrow table over the text width, so the gap on either
  // side of a column is only its least: kept small so that a wide table (seven columns of
  // stacked estimates, a long first column) still fits an article's text width.
  if (t.small) return "\\footnotesize\\setlength{\\tabcolsep}{" + t.column_gap + "}";
  return "\\setlength{\\tabcolsep}{2pt}";
}

// A table short enough for one page: a float that LaTeX places whole, caption above, the
// tabular spread over the text width, the notes under its bottom rule.
std::string float_table(const LatexTable& t) {
  std::string tex = "\\begin{table}[tbp]\n";
  tex += "\\caption[" + t.short_caption + "]{" + t.caption + "}\\label{" + t.label + "}\n";
  tex += "{" + table_size(t) + "\n";
  tex += "\\begin{tabular*}{\\linewidth}{@{\\extracolsep{\\fill}}" + t.columns + "@{}}\n";
  tex += "\\toprule\n" + t.head + "\\midrule\n" + trimmed_body(t.body) + "\\bottomrule\n";
  tex += "\\end{tabular*}\\par}\n";
  if (!t.notes.empty()) {
    tex += "\\vspace{0.8ex}{\\footnotesize\\emph{Notes:} " + joined_notes(t) + "\\par}\n";
  }
  tex += "\\end{table}\n";
  return tex;
}

// A long table: a longtable that breaks across pages, repeating its head on each.
std::string long_table(const LatexTable& t) {
  const std::string n = std::to_string(t.column_count);
  std::string tex = "{" + table_size(t);
  // Spread over the text width, as the caption and the notes are.
  tex +=
      "\\setlength{\\LTleft}{0pt}\\setlength{\\LTright}{0pt}\\setlength{\\LTcapwidth}{"
      "\\linewidth}\n";
  tex += "\\begin{longtable}{@{\\extracolsep{\\fill}}" + t.columns + "@{}}\n";
  tex += "\\caption[" + t.short_caption + "]{" + t.caption + "}\\label{" + t.label + "}\\\\\n";
  tex += "\\toprule\n" + t.head + "\\midrule\n\\endfirsthead\n";
  tex += "\\multicolumn{" + n + "}{@{}l}{\\footnotesize\\emph{Table \\thetable, continued}}\\\\\n";
  tex += "\\toprule\n" + t.head + "\\midrule\n\\endhead\n";
  tex += "\\midrule\n\\multicolumn{" + n +
         "}{r@{}}{\\footnotesize\\emph{continued on the next page}}\\\\\n\\endfoot\n";
  // The last foot is empty: longtable may break a page between the last row and its last foot,
  // so the rule and the notes close the body instead, and the last row (ended with \\*) allows
  // no break before them.
  tex += "\\endlastfoot\n";
  std::string body = trimmed_body(t.body);
  if (ends_with(body, "\\\\\n")) body.insert(body.size() - 1, "*");
  tex += body;
  if (t.notes.empty()) {
    tex += "\\bottomrule\n";
  } else {
    // A box of no width, so that the notes (as wide as the text) do not widen the last column;
    // the bottom rule is its first line.
    tex += "\\noalign{\\vskip\\aboverulesep}\n";
    tex += "\\multicolumn{" + n + "}{@{}l@{}}{\\makebox[0pt][l]{\\parbox[t]{\\linewidth}{" +
           "\\vspace{0pt}\\rule{\\linewidth}{\\heavyrulewidth}\\par\\vspace{0.8ex}" +
           "\\footnotesize\\emph{Notes:} " + joined_notes(t) + "}}}\\\\\n";
  }
  tex += "\\end{longtable}}\n";
  return tex;
}

}  // namespace

int latex_rows(const std::string& body) {
  int rows = 0;
  for (std::size_t at = body.find("\\\\"); at != std::string::npos; at = body.find("\\\\", at)) {
    ++rows;
    at += 2;
  }
  return rows;
}

std::string latex_table_block(const LatexTable& t) {
  return latex_rows(t.body) <= kFloatTableRows ? float_table(t) : long_table(t);
}

std::string latex_escape(const std::string& raw) {
  const std::string text = sanitise_text(raw);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&':
      case '%':
      case '$':
      case '#':
      case '_':
      case '{':
      case '}':
        out += '\\';
        out += c;
        break;
      case '~':
        out += "\\textasciitilde{}";
        break;
      case '^':
        out += "\\textasciicircum{}";
        break;
      case '\\':
        out += "\\textbackslash{}";
        break;
      case '<':
        out += "\\textless{}";
        break;
      case '>':
        out += "\\textgreater{}";
        break;
      case '|':
        out += "\\textbar{}";
        break;
      default:
        if (text.compare(i, 3, "\u2013") == 0) {
          out += "--";
          i += 2;
        } else {
          out += c;
        }
    }
  }
  // Mathematics set as such: the minus sign, times, plus-minus, also where the text (shared with
  // the plain-text outputs) writes them in ASCII: a hyphen between spaces is a minus ("r1 - r5"),
  // a lone x between spaces a product ("2 x estimate").
  const std::pair<const char*, const char*> math[] = {
      {"\u2212", "$-$"},      {"\u00d7", "$\\times$"},   {"\u00b1", "$\\pm$"},
      {"\u2213", "$\\mp$"},   {" - ", " $-$ "},          {"-/+", "$\\mp$"},
      {" x ", " $\\times$ "}, {"(-ln u)", "($-\\ln u$)"}};
  for (const auto& [from, to] : math) {
    const std::string f = from;
    const std::string t = to;
    for (std::size_t at = out.find(f); at != std::string::npos; at = out.find(f, at + t.size())) {
      out.replace(at, f.size(), t);
    }
  }
  return out;
}
