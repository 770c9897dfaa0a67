#pragma once
#include <string>

// A pupil's file exists when the data directory holds an entry of that name, of
// any kind (a sub-directory, ".", ".." and the empty name pass too). A name with
// "/" would reach outside the directory: it never passes.
bool playerFileExists(const std::string& directory, const std::string& name);
