/*
 * Helpers that run the record command as a child process through the shell, scan its combined
 * output line by line for an expected text, and query a history file with the sqlite3 program.
 * Every line WaitForLine reads is appended to the caller's seen string, so a failing assertion can
 * print the whole transcript of the recorder.
 */
#include "lap_recording.h"

#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"

namespace velmora::history::test {

std::unique_ptr<velmora::test::ChildProcess> StartRecorder(const std::string& arguments) {
  // exec makes the shell's process the recorder itself, so the Pid used by callers reaches it
  // directly, and 2>&1 merges standard error into the pipe. The arguments are pasted in unquoted,
  // so callers put quotes around paths themselves.
  return std::make_unique<velmora::test::ChildProcess>(std::vector<std::string>{
      "/bin/sh", "-c", std::string("exec '") + VELMORA_CLI_PATH + "' record " + arguments + " 2>&1"});
}

bool WaitForLine(velmora::test::ChildProcess& recorder, const std::string& text, std::string& seen) {
  for (;;) {
    // Each read waits up to 20000 ms; an empty result ends the wait with false.
    const std::string line = recorder.ReadLine(20000);
    if (line.empty()) {
      return false;
    }
    seen += line + "\n";
    if (line.find(text) != std::string::npos) {
      return true;
    }
  }
}

std::string Sql(const std::filesystem::path& file, const std::string& query) {
  const velmora::test::Outcome run = velmora::test::RunProgram({"/usr/bin/sqlite3", file.string(), query});
  EXPECT_EQ(run.status, 0) << query << ": " << run.err;
  return run.out;
}

}  // namespace velmora::history::test
