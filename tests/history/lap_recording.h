#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "child_process.h"
#include "running_sim.h"

namespace velmora::history::test {

// velmora-cli record as a whole program, its standard error on the same pipe.
std::unique_ptr<velmora::test::ChildProcess> StartRecorder(const std::string& arguments);

// Reads the recorder's output until a line holds `text`; false when it ends first. What it read is
// added to `seen`.
bool WaitForLine(velmora::test::ChildProcess& recorder, const std::string& text, std::string& seen);

// A query's rows from the file, through the sqlite3 program.
std::string Sql(const std::filesystem::path& file, const std::string& query);

}  // namespace velmora::history::test
