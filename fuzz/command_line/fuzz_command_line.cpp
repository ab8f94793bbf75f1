// Fuzzes the command line of a relaunch: CommandLineTail, and the splitting
// of a parameter text into arguments by the launchers. What the first
// process was given must reach the restarted copy unchanged.
//
// Input: the first line is the program name as the process was started
// with it (argv[0]); the rest of the input, in UTF-8, is a parameter text
// as a launcher receives it.
#include <vector>

#include "FuzzSupport.h"
#include "Startup.h"
#include "shell/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::InputText(data, size);
  const UnicodeString program = Utf8ToString(fuzz::TakeLine(input));
  const UnicodeString text = Utf8ToString(input);

  // The tail of any line is what follows the program's name in it.
  const UnicodeString tail = CommandLineTail(text);
  fuzz::Require(tail.size() <= text.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0,
                "the tail is the end of the command line");

  // A launcher splits its parameter text into arguments; joining them again
  // and splitting gives the same arguments.
  const std::vector<UnicodeString> args = SplitCommandLineArguments(text);
  fuzz::Require(SplitCommandLineArguments(JoinCommandLineArguments(args)) == args,
                "joined arguments split back into themselves");

  // A relaunch hands the tail of the process's command line to the
  // launcher, which must recover the process's own arguments.
  std::vector<UnicodeString> process{program};
  process.insert(process.end(), args.begin(), args.end());
  SetProcessArguments(process);
  fuzz::Require(SplitCommandLineArguments(CommandLineTail()) == args,
                "the restarted copy receives the arguments of the first process");
  return 0;
}
