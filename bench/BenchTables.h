#pragma once

#include <string>

namespace bench {

// The name of the benchmark table of `rows` rows: "T" and the count.
std::string TableFor(int rows);

// Creates that table in an SQLite file (made when missing): the five fields of the export
// benchmarks, an integer, a short string, a date, a float and a memo of two lines.
void MakeFiveFieldTable(const std::string& database, int rows);

} // namespace bench
