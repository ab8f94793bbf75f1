// Runs a fuzz target's entry point over saved inputs, without libFuzzer: the
// seed corpus and the inputs of past findings (the "corpus" and
// "regressions" folders under each folder given). Every build with tests
// runs it, so a finding, once mended, stays mended under every compiler and
// sanitizer the suite runs with.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FUZZ_TARGET_FOLDER...\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    for (const char* sub : {"corpus", "regressions"}) {
      const fs::path folder = fs::path(argv[i]) / sub;
      if (!fs::is_directory(folder)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no inputs found\n");
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& path : inputs) {
    // Named first, so that a finding shows which input it came from.
    std::printf("replay: %s\n", reinterpret_cast<const char*>(path.u8string().c_str()));
    std::fflush(stdout);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A pointer that is not null even for an empty input, as libFuzzer gives.
    static const uint8_t kEmpty = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &kEmpty : bytes.data(), bytes.size());
  }
  std::printf("replay: %zu inputs ran without a finding\n", inputs.size());
  return 0;
}
