/*
 * Turns a figure's caption fields into an ordered list of sentences, leaving out the optional ones
 * that are empty.
 */
#include "report/model/FigureCaption.h"

namespace {

std::string sentence(std::string text) {
  // Empty text stays empty, and text that already ends in a full stop does not get a second one.
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

}  // namespace

std::vector<std::string> figure_caption_sentences(const FigureCaption& caption) {
  std::vector<std::string> out;
  for (const std::string& c : caption.cautions) out.push_back(sentence(c));
  if (!caption.shown.empty()) out.push_back(sentence(caption.shown));
  if (!caption.unit.empty()) out.push_back(sentence(caption.unit));
  if (!caption.intervals.empty()) out.push_back(sentence(caption.intervals));
  if (caption.flagged) {
    out.push_back(
        "Years marked with a red triangle are flagged; see the run record and the report's "
        "notes.");
  }
  return out;
}
