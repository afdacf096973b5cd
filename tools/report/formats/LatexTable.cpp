#include "report/formats/LatexTable.h"

#include "report/formats/TextEscaping.h"

std::string stacked_head(const std::vector<std::string>& lines) {
  if (lines.size() == 1) return lines.front();
  std::string cell = "\\begin{tabular}[b]{@{}c@{}}";
  for (std::size_t k = 0; k < lines.size(); ++k) cell += (k == 0 ? "" : "\\\\") + lines[k];
  return cell + "\\end{tabular}";
}

std::string latex_longtable(const LatexTable& t) {
  const std::string n = std::to_string(t.column_count);
  std::string tex = "{";
  // The fill between the columns spreads a narrow table over the text width, so the gap on either
  // side of a column is only its least: kept small so that a wide table (seven columns of
  // stacked estimates, a long first column) still fits an article's text width.
  if (t.small) {
    tex += "\\footnotesize\\setlength{\\tabcolsep}{" + t.column_gap + "}";
  } else {
    tex += "\\setlength{\\tabcolsep}{2pt}";
  }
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
  std::string body = t.body;
  const std::string space = "\\addlinespace\n";
  if (body.size() >= space.size() &&
      body.compare(body.size() - space.size(), space.size(), space) == 0) {
    body.erase(body.size() - space.size());
  }
  const std::string row_end = "\\\\\n";
  if (body.size() >= row_end.size() &&
      body.compare(body.size() - row_end.size(), row_end.size(), row_end) == 0) {
    body.insert(body.size() - 1, "*");
  }
  tex += body;
  if (t.notes.empty()) {
    tex += "\\bottomrule\n";
  } else {
    std::string notes;
    for (const std::string& note : t.notes) notes += (notes.empty() ? "" : " ") + note;
    // A box of no width, so that the notes (as wide as the text) do not widen the last column;
    // the bottom rule is its first line.
    tex += "\\noalign{\\vskip\\aboverulesep}\n";
    tex += "\\multicolumn{" + n + "}{@{}l@{}}{\\makebox[0pt][l]{\\parbox[t]{\\linewidth}{" +
           "\\vspace{0pt}\\rule{\\linewidth}{\\heavyrulewidth}\\par\\vspace{0.8ex}" +
           "\\footnotesize\\emph{Notes:} " + notes + "}}}\\\\\n";
  }
  tex += "\\end{longtable}}\n";
  return tex;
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
  return out;
}
