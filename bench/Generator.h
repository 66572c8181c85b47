#pragma once
#include <QString>

class Db;

// Which project tables get rows: all twelve, or only those the comparisons
// read (overview, amounts, RC quantities).
enum class Tables { All, Compared };
// Fills the project database with realistic projects: rows in all twelve
// project tables, 35 amount rows (items 1 to 35), `rcRows` RC rows over the
// three floor classes, 60 steel rows and 5 to 30 floors each, numbered
// G0000000 onwards from `first`. Deterministic for a given seed. Written
// in one transaction, many rows a statement.
void generateProjects(Db &data, int count, unsigned seed = 1, int rcRows = 200, int first = 0, Tables tables = Tables::All);
// The 35 cost items that the generated amount rows name, into the master.
void generateAmountItems(Db &master);
