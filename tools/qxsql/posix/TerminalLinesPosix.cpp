// Standard input's lines on POSIX systems: lines typed on a terminal, read
// through libedit's own interface with line editing and a history that the
// next session offers again; otherwise the plain stream.
#include <histedit.h>
#include <langinfo.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "LineSource.h"

namespace qxsql {

namespace {

// How many lines the history keeps. A file that has grown past it is
// rewritten at the start of a session with only the newest lines.
constexpr int kHistoryLines = 1000;

struct EditLineEnd {
  void operator()(EditLine* el) const { el_end(el); }
};
struct HistoryEnd {
  void operator()(History* history) const { history_end(history); }
};

class TerminalSource final : public LineSource {
 public:
  TerminalSource(std::unique_ptr<History, HistoryEnd> lines, std::unique_ptr<History, HistoryEnd> newest,
                 std::unique_ptr<EditLine, EditLineEnd> editor, const std::string& historyFile,
                 std::ostream& warnings)
      : history_(std::move(lines)),
        newest_(std::move(newest)),
        editor_(std::move(editor)),
        file_(historyFile),
        warnings_(warnings) {
    HistEvent event;
    history(history_.get(), &event, H_SETSIZE, kHistoryLines);
    history(newest_.get(), &event, H_SETSIZE, 1);
    el_set(editor_.get(), EL_HIST, history, history_.get());
    el_set(editor_.get(), EL_CLIENTDATA, static_cast<void*>(this));
    el_set(editor_.get(), EL_PROMPT, &TerminalSource::PromptOf);
    el_set(editor_.get(), EL_EDITOR, "emacs");
    // A tab is part of the text (pasted SQL holds them), not a request to
    // complete a word.
    el_set(editor_.get(), EL_BIND, "^I", "ed-insert", static_cast<const char*>(nullptr));
    // Restores the terminal's modes when a signal (Ctrl-C) ends the shell
    // in the middle of a line.
    el_set(editor_.get(), EL_SIGNAL, 1);
    // The user's own key bindings, from ~/.editrc.
    el_source(editor_.get(), nullptr);
    Load();
  }

  bool ReadLine(const std::string& prompt, std::string& line) override {
    prompt_ = prompt;
    int count = 0;
    const char* text = el_gets(editor_.get(), &count);
    if (text == nullptr || count <= 0) {
      // Ctrl-D leaves the cursor behind the prompt; what comes after the
      // shell starts on a line of its own.
      std::cout << '\n' << std::flush;
      return false;
    }
    line.assign(text);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    Remember(line);
    return true;
  }

  bool Interactive() const override { return true; }

 private:
  static char* PromptOf(EditLine* editor) {
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return static_cast<TerminalSource*>(self)->prompt_.data();
  }

  // Reads the history file. A missing or empty file is a first session;
  // any other failure leaves the file as it is and keeps this session's
  // lines out of it.
  void Load() {
    if (file_.empty()) return;
    HistEvent event;
    errno = 0;
    const int loaded = history(history_.get(), &event, H_LOAD, file_.c_str());
    if (loaded >= 0) {
      if (loaded > kHistoryLines) Compact();
      return;
    }
    const int error = errno;
    std::error_code ec;
    if (error == ENOENT || (std::filesystem::is_regular_file(file_, ec) && std::filesystem::file_size(file_, ec) == 0))
      return;
    // libedit leaves errno at 0 for a file without its history header.
    GiveUpFile("cannot read", error != 0 ? std::strerror(error) : "not a history file");
  }

  // Rewrites the history file with the lines kept in memory, the newest
  // ones. They go to a new file that then takes the old one's place (the
  // place a link points to, for a linked file), so that a failure on the
  // way never loses the file; on failure the file stays as it was.
  void Compact() {
    std::error_code ec;
    const std::string target = std::filesystem::canonical(file_, ec).string();
    if (ec) return;
    std::string temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return;
    FILE* out = fdopen(fd, "w");
    if (out == nullptr) {
      close(fd);
      unlink(temporary.c_str());
      return;
    }
    HistEvent event;
    const bool written = history(history_.get(), &event, H_SAVE_FP, out) != -1;
    if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), target.c_str()) != 0)
      unlink(temporary.c_str());
  }

  // Adds a line that holds more than blanks to the history, and appends it
  // to the file at once, so that a session that is killed keeps its lines
  // and sessions that run side by side lose none of each other's. The line
  // is written from a history of its own that holds only it: libedit's
  // call that saves the newest N lines of a history writes N + 1.
  void Remember(const std::string& line) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;
    HistEvent event;
    history(history_.get(), &event, H_ENTER, line.c_str());
    if (file_.empty()) return;
    history(newest_.get(), &event, H_ENTER, line.c_str());
    errno = 0;
    FILE* out = std::fopen(file_.c_str(), "a");
    if (out != nullptr) {
      const bool written = history(newest_.get(), &event, H_SAVE_FP, out) != -1;
      if (std::fclose(out) == 0 && written) return;
    }
    GiveUpFile("cannot write", std::strerror(errno != 0 ? errno : EIO));
  }

  // Warns once and goes on without the file.
  void GiveUpFile(const char* failed, const char* reason) {
    warnings_ << "qxsql: warning: " << failed << " the history file " << file_ << " (" << reason
              << "); this session's lines are not kept in it\n"
              << std::flush;
    file_.clear();
  }

  // The editor uses the history, so it is declared after it and ends first.
  std::unique_ptr<History, HistoryEnd> history_;
  std::unique_ptr<History, HistoryEnd> newest_;  // the line to append to the file
  std::unique_ptr<EditLine, EditLineEnd> editor_;
  std::string file_;  // empty: the history is not kept in a file
  std::ostream& warnings_;
  std::string prompt_;
};

// Lines typed on the terminal of standard input and output, through
// libedit. historyFile (empty: none) is read at the start, and each
// non-blank line is appended to it as it is entered. A history file that
// cannot be read or written never stops the shell: the first such failure
// puts one warning on warnings, and the session goes on without the file.
std::unique_ptr<LineSource> TerminalLines(const std::string& historyFile, std::ostream& warnings) {
  // libedit decodes what is typed by the character set of LC_CTYPE, and
  // drops the bytes that do not fit it: in the "C" locale that a program
  // starts in, every letter beyond ASCII. The shell reads its text as UTF-8,
  // from a terminal as from a pipe, so libedit gets the user's locale when
  // it is a UTF-8 one, and C.UTF-8 otherwise.
  if (std::setlocale(LC_CTYPE, "") == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");
  std::unique_ptr<History, HistoryEnd> lines(history_init()), newest(history_init());
  std::unique_ptr<EditLine, EditLineEnd> editor(el_init("qxsql", stdin, stdout, stderr));
  if (!lines || !newest || !editor) return StreamLines(std::cin, &std::cout);
  return std::make_unique<TerminalSource>(std::move(lines), std::move(newest), std::move(editor), historyFile,
                                          warnings);
}

// ~/.qxsql_history; none when HOME is unset or empty.
std::string HistoryFile() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  std::string path = home;
  if (path.back() != '/') path += '/';
  return path + ".qxsql_history";
}

}  // namespace

std::unique_ptr<LineSource> StandardInputLines() {
  if (isatty(STDIN_FILENO) == 0) return StreamLines(std::cin, nullptr);
  return TerminalLines(HistoryFile(), std::cerr);
}

}  // namespace qxsql
