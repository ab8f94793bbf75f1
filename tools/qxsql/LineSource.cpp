// Reads lines from a plain stream.
#include "LineSource.h"

namespace qxsql {

namespace {

// Both streams are borrowed and must outlive this source.
class StreamSource final : public LineSource {
 public:
  StreamSource(std::istream& in, std::ostream* prompts) : in_(in), prompts_(prompts) {}

  bool ReadLine(const std::string& prompt, std::string& line) override {
    if (prompts_ != nullptr) *prompts_ << prompt << std::flush;
    // The stream's state after getline is the answer: a last line without a line end still returns
    // true, and false comes when nothing was left to read.
    return static_cast<bool>(std::getline(in_, line));
  }

  bool Interactive() const override { return prompts_ != nullptr; }

 private:
  std::istream& in_;
  std::ostream* prompts_;
};

}  // namespace

std::unique_ptr<LineSource> StreamLines(std::istream& in, std::ostream* prompts) {
  return std::make_unique<StreamSource>(in, prompts);
}

}  // namespace qxsql
