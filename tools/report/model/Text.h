#pragma once
// A run of text for a document's lines and notes, in spans that each format escapes as their kind
// says: plain text (from the report or a record) is escaped for the format's syntax; verbatim
// text is the report's own wording given as it stands (only made one line of valid UTF-8); code is
// a command-line option or a path, shown literally; strong text is set in bold where the format
// can.
#include <string>
#include <utility>
#include <vector>

enum class SpanKind { kText, kVerbatim, kCode, kStrong };

struct Span {
  SpanKind kind = SpanKind::kText;
  std::string text;
};

using Text = std::vector<Span>;

inline Span text_span(std::string text) { return Span{SpanKind::kText, std::move(text)}; }
inline Span verbatim_span(std::string text) { return Span{SpanKind::kVerbatim, std::move(text)}; }
inline Span code_span(std::string text) { return Span{SpanKind::kCode, std::move(text)}; }
inline Span strong_span(std::string text) { return Span{SpanKind::kStrong, std::move(text)}; }
