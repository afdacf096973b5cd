#pragma once
// A file of the report as a value: a title, lines that describe the run, then sections of one
// table each (a section without a title is the table alone), then notes. A LaTeX file of tables
// uses the comment and the sections' tables alone (each table carries its own caption and notes); a
// Markdown file uses it all.
#include <string>
#include <utility>
#include <vector>

#include "report/model/Table.h"
#include "report/model/Text.h"

// A line of a list; a line of depth 1 is part of the line of depth 0 above it.
struct Item {
  Item(Text text = {}, int depth = 0, NoteMark mark = NoteMark::kNone)
      : text(std::move(text)), depth(depth), mark(mark) {}

  Text text;
  int depth = 0;
  NoteMark mark = NoteMark::kNone;  // the mark the line explains, spelled as the cells spell it
};

struct Section {
  Section(std::string title = "", Text intro = {}, Table table = {})
      : title(std::move(title)), intro(std::move(intro)), table(std::move(table)) {}

  std::string title;
  Text intro;  // a paragraph between the title and the table (none when empty)
  Table table;
  bool unreliable = false;  // the section is of a quantity no interval kind covers: marked
  // The section is its title and intro alone: its table has nothing to show (the intro says why).
  bool without_table = false;
  std::vector<Item> notes;  // under the table
};

struct Document {
  std::string title;
  Text subject;  // whom and what the file reports, set apart under the title
  std::vector<Text>
      header;  // one line each: the run's warnings, weighting, units, intervals, record
  Text intro;  // a paragraph after the header
  std::vector<Section> sections;
  std::string notes_title;  // the heading over the notes ("" : none)
  std::vector<Item> notes;
  // For a file of LaTeX tables: its comment lines (what wrote it, for whom, what it needs).
  std::vector<Text> comment;
  bool comment_set_off = false;  // a blank line between the comment and the first table
};
