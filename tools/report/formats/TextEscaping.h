#pragma once
// Texts that come from a run record or the command line (the weighting, the units, the flags, the
// record's own path, a folder name) are copied into the Markdown, LaTeX and SVG outputs; each
// format has one escaping function here or beside its writer, and all of them first pass the text
// through sanitise_text, so that no record can break an output's syntax:
//   - XML forbids most control characters outright (one makes the whole SVG unreadable);
//   - a line break inside a LaTeX argument ends a paragraph, which a caption cannot hold;
//   - Markdown renders HTML and its own markup found in the text.
// The report's own texts hold none of the characters these functions change, so they come out as
// they went in.
#include <string>

// The text as one line of valid UTF-8: tab, line feed, carriage return, vertical tab and form
// feed become a space; every other control character (C0, DEL, C1) and every byte that is not
// part of a well-formed UTF-8 sequence becomes '?'.
std::string sanitise_text(const std::string& text);

// The entity that stands for a character XML and HTML read as markup: &amp;, &lt;, &gt;, and with
// `quote` &quot; (for attribute values); nullptr for every other character.
const char* xml_entity(char c, bool quote);

// For running Markdown text: the sanitised text with the characters that Markdown or HTML would
// read as markup (\ ` * _ [ ] < > & | #) made literal (a backslash, or an HTML entity for < > &).
std::string markdown_text(const std::string& text);

// A Markdown code span holding the sanitised text literally, whatever backticks it contains: the
// fence is one backtick longer than the longest run of backticks in the text, with spaces inside
// when the text begins or ends with one.
std::string markdown_code(const std::string& text);
