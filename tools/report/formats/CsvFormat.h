#pragma once
// A table of the model as CSV: a header line of the first head and the column heads, then one line
// per row, its label and its cells. Numbers are written in the shortest form that reads back to
// the same double; an undefined value is an empty field; a value the estimator produced as not
// finite is "nan", "inf" or "-inf". A field holding a comma, a quote or a line break is quoted
// (RFC 4180); the report's own fields hold none, so R's read.csv, Stata's import delimited and
// pandas' read_csv take the file as it is.
#include <string>

#include "report/model/Table.h"

// The shortest decimal text of a finite value that reads back to the same double; "inf" or
// "-inf" for an infinity; "" for nan.
std::string csv_number(double value);

// The field of one cell: an estimate's or a bias's value alone (a tidy table gives its standard
// error, interval and ratio columns of their own).
std::string csv_field(const Cell& cell);

std::string csv_table(const Table& table);
