#pragma once
#include <QString>

class Db;

// Fills the project database with realistic projects: rows in all twelve
// project tables, ~35 amount rows, a few hundred quantity rows and 5 to 30
// floors each. Deterministic for a given seed.
void generateProjects(Db &data, int count, unsigned seed = 1);
