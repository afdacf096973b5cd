/*
 * Pins how text is made fit for the report: sanitise_text turns control characters and malformed
 * UTF-8 into harmless single-line text, and the Markdown and LaTeX functions escape what their
 * format would read as markup. Each expectation is an exact string, so a change to any replacement
 * shows up here.
 */
#include "report/formats/TextEscaping.h"

#include <gtest/gtest.h>

#include <string>

#include "report/formats/LatexTable.h"

namespace {

// Texts from a run record, as each format must write them.
TEST(TextEscaping, ControlCharactersAndBrokenUtf8BecomeOneLineOfValidText) {
  // Each character is replaced by itself, so "\r\n" gives two spaces.
  EXPECT_EQ(sanitise_text("a\tb\nc\r\nd"), "a b c  d");
  // The NUL is appended as a char because a string built from a literal would end at it.
  EXPECT_EQ(sanitise_text(std::string("bell\a nul") + '\0' + "end\x7f"), "bell? nul?end?");
  EXPECT_EQ(sanitise_text("\xC2\x85next line"), "?next line");  // C1 control NEL
  // \xE9 announces a longer sequence, but the t after it is no continuation byte, so only the bad
  // byte is replaced and the t survives.
  EXPECT_EQ(sanitise_text("\xE9t\xC3"), "?t?");                 // Latin-1, a cut sequence
  EXPECT_EQ(sanitise_text("\xC0\xAF"), "??");                   // an overlong '/'
  EXPECT_EQ(sanitise_text("1990\u20132001 \xC2\xA0\u00E9 \U0001F600"),
            "1990\u20132001 \xC2\xA0\u00E9 \U0001F600");  // well-formed UTF-8 is kept
}

TEST(TextEscaping, MarkdownShowsMarkupAndHtmlLiterally) {
  EXPECT_EQ(markdown_text("<b>x</b> & y"), "&lt;b&gt;x&lt;/b&gt; &amp; y");
  // Escaping the square brackets is enough to undo the link, so the parentheses stay as they are.
  EXPECT_EQ(markdown_text("ASEC_WT *x* [l](u) `c` a|b #1 \\"),
            "ASEC\\_WT \\*x\\* \\[l\\](u) \\`c\\` a\\|b \\#1 \\\\");
  // The report's own texts pass unchanged.
  const std::string own = "exponential (-ln u), Bayesian bootstrap; unweighted (-wageweights 0)";
  EXPECT_EQ(markdown_text(own), own);
}

TEST(TextEscaping, ACodeSpanOutlastsTheBackticksInItsText) {
  EXPECT_EQ(markdown_code("boot/run_2.json"), "`boot/run_2.json`");
  // The fence is one backtick longer than the longest run inside: two here, three for "a``b".
  EXPECT_EQ(markdown_code("q`uote/run_2.json"), "``q`uote/run_2.json``");
  EXPECT_EQ(markdown_code("a``b"), "```a``b```");
  // The padding spaces keep the leading backtick from merging with the fence; Markdown strips one
  // space from each side when it renders the span.
  EXPECT_EQ(markdown_code("`edge"), "`` `edge ``");
  EXPECT_EQ(markdown_code("line\nbreak"), "`line break`");
}

TEST(TextEscaping, LatexHasNoParagraphBreakAndNoStrayGlyphs) {
  // A blank line would start a new paragraph in LaTeX.
  EXPECT_EQ(latex_escape("a\n\nb"), "a  b");
  // The empty braces end the command name; without them \textless and the x would read as one
  // unknown command.
  EXPECT_EQ(latex_escape("<x> | 5% & $"), "\\textless{}x\\textgreater{} \\textbar{} 5\\% \\& \\$");
}

}  // namespace
