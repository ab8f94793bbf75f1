// The rules by which the runs read a package row, the queries' statements,
// the compressor, the two settings, and the answers of the unattended mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "InstallerTestSupport.h"
#include "Main.h"
#include "Package.h"
#include "Settings.h"
#include "Unattended.h"
#include "files/FileAttributes.h"
#include "qx_SQLite3Functions.h"
#include "shell/CommandLine.h"

using namespace installertest;

namespace {

TEST(Package, DestinationMacrosAreExpandedOnceWithCaseCounting) {
  struct Case {
    const char16_t* destDir;
    const char16_t* folder;
  };
  // Each macro is replaced at its first place only, so "{app}\{app}" becomes "/srv/a\b/{app}" with
  // the second one left as text. "{APP}" doesn't match because case counts, yet its separator is
  // still turned into "/".
  const Case cases[] = {
      {u"{app}\\Lumar\\Prg", u"/srv/a\\b/Lumar/Prg"},
      {u"{app}", u"/srv/a\\b"},
      {u"{userdesktop}", u"/home/u/Desktop"},
      {u"{app}\\{app}", u"/srv/a\\b/{app}"},
      {u"{APP}\\Lumar", u"{APP}/Lumar"},
      {u"/opt/literal", u"/opt/literal"},
  };
  for (const Case& c : cases) {
    // The target folder's own backslash is kept; the package's become "/".
    EXPECT_EQ(ExpandDestDir(c.destDir, u"/srv/a\\b", u"/home/u/Desktop"), c.folder) << StringToUtf8(c.destDir);
  }
}

// The check of a row's destination, against the target "/t/QX sistemi" and
// the desktop "/home/u/Desktop".
TEST(Package, ARowIsAcceptedOnlyWhenItWritesInsideItsBase) {
  struct Case {
    const char16_t* destDir;
    const char16_t* destName;
    bool accepted;
    std::vector<UnicodeString> folders;  // when accepted
  };
  // The accepted rows show how the folder list comes about: both separators split, and empty and
  // "." parts drop out, so "{app}/Lumar//./Txt\" gives Lumar and Txt. A second macro is expanded
  // before the split, which is why "{app}\{userdesktop}" yields home, u and Desktop below the
  // target instead of the desktop itself.
  const Case cases[] = {
      {u"{app}\\Lumar\\Prg", u"a.fs", true, {u"Lumar", u"Prg"}},
      {u"{app}", u"firebird.msg", true, {}},
      {u"{app}/Lumar//./Txt\\", u"x.txt", true, {u"Lumar", u"Txt"}},
      {u"{userdesktop}\\QX sistemi - TAVO", u"x", true, {u"QX sistemi - TAVO"}},
      {u"{userdesktop}", u"x", true, {}},
      {u"{app}\\{userdesktop}", u"x", true, {u"home", u"u", u"Desktop"}},
      // Outside the base, or no base at all.
      {u"{app}\\..\\..", u"x.txt", false, {}},
      {u"{app}/../../", u"x.txt", false, {}},
      {u"{app}\\Lumar\\..\\..\\Other", u"x", false, {}},
      {u"{app}x", u"x", false, {}},
      {u"{app}..", u"x", false, {}},
      {u"/tmp/x", u"x", false, {}},
      {u"", u"x", false, {}},
      {u"..", u"x", false, {}},
      {u"{APP}\\Lumar", u"x", false, {}},
      {u"Lumar\\{app}", u"x", false, {}},
      {u"{userdesktop}\\..", u".profile", false, {}},
      {u"{userdesktop}\\..\\.config\\autostart", u"evil.desktop", false, {}},
      // Names that are not one plain name.
      {u"{app}\\Lumar", u"../../../x.txt", false, {}},
      {u"{app}\\Lumar", u"..", false, {}},
      {u"{app}\\Lumar", u".", false, {}},
      {u"{app}\\Lumar", u"", false, {}},
      {u"{app}\\Lumar", u"a\\b", false, {}},
      {u"{app}\\Lumar", u"a/b", false, {}},
      {u"{app}\\Lumar", u"a\nb", false, {}},
      {u"{app}\\Lumar", u"a\u0085b", false, {}},
      {u"{app}\\Lu\tmar", u"x", false, {}},
  };
  for (const Case& c : cases) {
    // A new row for each case, so that no folders of an earlier case can satisfy the comparison.
    TRowDestination row;
    const bool accepted = CheckRowDestination(c.destDir, c.destName, u"/t/QX sistemi", u"/home/u/Desktop", row);
    EXPECT_EQ(accepted, c.accepted) << StringToUtf8(c.destDir) << " + " << StringToUtf8(c.destName);
    // The fields are compared only when the row was accepted and should have been; a wrong verdict
    // has already been reported above.
    if (!accepted || !c.accepted) continue;
    EXPECT_EQ(row.Base, std::u16string_view(c.destDir).starts_with(u"{app}") ? TRowDestination::dbApp
                                                                           : TRowDestination::dbUserDesktop);
    EXPECT_EQ(row.Folders, c.folders) << StringToUtf8(c.destDir);
    EXPECT_EQ(row.Name, c.destName);
  }
  // A DESTDIR with a NUL would end early as a system path.
  TRowDestination row;
  // The explicit length carries the text past the embedded NUL, where a plain literal would end.
  // The 11 units are the ten characters up to "x" and the literal's own terminator.
  EXPECT_FALSE(CheckRowDestination(UnicodeString(u"{app}\\..\0x", 11), u"x", u"/t", u"/d", row));
  // The root as the target folder.
  EXPECT_TRUE(CheckRowDestination(u"{app}\\Lumar", u"x", u"/", u"/d", row));
  // The row was last passed to a refused call, so the exact list also shows that the call leaves
  // just its own folders in it.
  EXPECT_EQ(row.Folders, std::vector<UnicodeString>{u"Lumar"});
}

TEST(Package, TheRefusalNamesThePackageAndTheRow) {
  // The control character must appear as "<01>" in the message. The literal is split after \x01
  // because a following "b" is a hex digit and would be read as part of the escape.
  EXPECT_EQ(InvalidRowMessage(u"UpdateTAVO.db3", u"{app}\\..", u"a\x01" u"b"),
            u"Paket UpdateTAVO.db3 ni veljaven!\r\rNedovoljen cilj datoteke: DESTDIR \"{app}\\..\", "
            u"DESTNAME \"a<01>b\"");
}

// The expander against the SQL function Uncompress on the same input: the
// same bytes, or both refuse.
TEST(Package, TheExpanderAcceptsWhatUncompressAccepts) {
  std::string large(300000, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7919) >> 5);
  const std::vector<uint8_t> stream = Compress(large.data(), large.size());
  // An empty content still makes a complete stream with header and checksum, unlike the case with
  // no bytes at all, which must be refused.
  const std::vector<uint8_t> empty = Compress("", 0);
  const std::vector<uint8_t> header = {0x78, 0x9C};
  auto damaged = stream;
  damaged[damaged.size() / 2] ^= 0x55;
  auto truncated = stream;
  // A zlib stream ends in a four-byte checksum. Cutting three bytes leaves the compressed data
  // whole but the checksum incomplete, and that alone must be an error.
  truncated.resize(stream.size() - 3);
  auto trailing = stream;
  trailing.insert(trailing.end(), {1, 2, 3});
  struct Case {
    const char* what;
    std::vector<uint8_t> input;
    const char16_t* error;  // null: the content comes back
  };
  // In the dictionary case, the bit 0x20 of the second byte 0xBB announces a preset dictionary,
  // and the four bytes after it are the dictionary's checksum. The header is otherwise valid,
  // since 0x78BB is a multiple of 31, so inflating gets as far as asking for the dictionary.
  const Case cases[] = {
      {"a stream", stream, nullptr},
      {"an empty content", empty, nullptr},
      {"bytes after the end", trailing, nullptr},
      {"no bytes", {}, u"Lumar.exe: stream error"},
      {"a header alone", header, u"Lumar.exe: buffer error"},
      {"damaged", damaged, nullptr},
      {"truncated", truncated, u"Lumar.exe: buffer error"},
      {"a dictionary", {0x78, 0xBB, 0, 0, 0, 1}, u"Lumar.exe: need dictionary"},
  };
  // One expander serves all the cases, so a refused input must not disturb the one after it.
  TPackageExpander expander;
  for (const Case& c : cases) {
    // Small pieces on both sides, as from the package.
    size_t at = 0;
    std::string out;
    // Hands out at most 1000 bytes a call, so the large stream needs many calls, and returns 0
    // once the input is used up. The test of n keeps memcpy away from the null pointer an empty
    // vector may give.
    auto read = [&](void* buffer, size_t size) {
      const size_t n = std::min<size_t>({size, 1000, c.input.size() - at});
      if (n > 0) std::memcpy(buffer, c.input.data() + at, n);
      at += n;
      return n;
    };
    // Pieces written before an error stay in the output, so it is compared only when the expander
    // raised nothing.
    auto write = [&](const void* data, size_t size) { out.append(static_cast<const char*>(data), size); };
    std::u16string error;
    try {
      expander.Expand(read, write, u"Lumar.exe");
    } catch (const Exception& e) {
      error = e.Message();
    }
    bool uncompressed = true;
    std::vector<uint8_t> reference;
    try {
      reference = Uncompress(c.input.data(), c.input.size());
    } catch (const Exception&) {
      uncompressed = false;
    }
    EXPECT_EQ(error.empty(), uncompressed) << c.what << ": " << StringToUtf8(error);
    // A null error sets no text to compare. For the damaged stream, only the agreement with
    // Uncompress counts: both may refuse it, or both may return the same bytes.
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error) << c.what;
    }
    if (error.empty()) {
      EXPECT_EQ(out, std::string(reference.begin(), reference.end())) << c.what;
    }
  }
}

TEST(Package, FlagsAttributeWordsAndModulesCountCase) {
  // The flag is found anywhere in the text, but only in lower case.
  EXPECT_TRUE(OnlyIfDoesntExist(u"a onlyifdoesntexist b"));
  EXPECT_FALSE(OnlyIfDoesntExist(u"OnlyIfDoesntExist"));
  EXPECT_FALSE(OnlyIfDoesntExist(u""));

  EXPECT_EQ(AttributesOf(u"readonly,hidden"), faReadOnly | faHidden);
  // The attribute words are searched for as substrings too, so they need no separator between
  // them.
  EXPECT_EQ(AttributesOf(u"systemhidden"), faSysFile | faHidden);
  EXPECT_EQ(AttributesOf(u"READONLY archive"), 0u);

  struct Case {
    const char16_t* name;
    TModule module;
  };
  // A module is recognised by its exact name followed by a dot, whatever the extension: "Pelin."
  // counts, while "Lumar" without a dot and the longer "Lumarija.exe" don't.
  const Case cases[] = {{u"Lumar.exe", mdLumar}, {u"Zavik.map", mdZavik}, {u"Pelin.", mdPelin},
                        {u"Tromb.exe", mdTromb}, {u"Nuvel.exe", mdNuvel}, {u"Moska.exe", mdMoska},
                        {u"lumar.exe", mdNone},  {u"Lumar", mdNone},      {u"Lumarija.exe", mdNone},
                        {u"Shemko.exe", mdNone}};
  for (const Case& c : cases) EXPECT_EQ(ModuleOf(c.name), c.module) << StringToUtf8(c.name);
}

TEST(Package, TheQueriesCarryTheirStatementsAndParameters) {
  TestApplication();
  SetProcessArguments({u"/opt/tavo/UpdateTAVO"});
  TMainTavoUpdateForm form;
  EXPECT_EQ(form.quInsert->SQL().Text(),
            u"insert into FILES (DESTDIR,DESTNAME,FLAGS,ATTRIBS,COMPONENTS,FILE)\r\n"
            u"values (:DESTDIR,:DESTNAME,:FLAGS,:ATTRIBS,:COMPONENTS,:FILE)\r\n");
  TParams& params = form.quInsert->Params();
  // Stops the test on a wrong count, so that the loop below doesn't index past the parameters.
  ASSERT_EQ(params.Count(), 6);
  const char16_t* names[] = {u"DESTDIR", u"DESTNAME", u"FLAGS", u"ATTRIBS", u"COMPONENTS", u"FILE"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(params[i].Name(), names[i]);
    EXPECT_EQ(params[i].DataType(), i < 5 ? ftString : ftBlob);
  }
  // The query returns the type and the rowid of FILE, not its content; the rowid is what a blob
  // reader needs to open the row's stream. Ordering by rowid gives the rows in the order they were
  // inserted.
  EXPECT_EQ(form.quFiles->SQL().Text(),
            u"select DESTDIR, DESTNAME, FLAGS, ATTRIBS, COMPONENTS, typeof(FILE) \"FILETYPE:text\", "
            u"_rowid_ \"FILEROWID:largeint\"\r\n"
            u"from FILES\r\norder by rowid\r\n");
  // The colons inside the quoted column aliases must not be taken for the start of parameters.
  EXPECT_EQ(form.quFiles->Params().Count(), 0);
  EXPECT_EQ(form.quInsert->Database(), form.dbUpd);
  EXPECT_EQ(form.quFiles->Database(), form.dbUpd);
  EXPECT_EQ(form.dbUpd->Password(), u"738196");
}

TEST(Package, TheCompressorWritesOneLevelNineStreamPerFile) {
  TPackageCompressor compressor;
  const std::string inputs[] = {"", std::string(100000, 'a'), "abc"};
  // The same compressor packs all three inputs, so each call must begin a new stream. The empty
  // input has to give a full stream as well.
  for (const std::string& input : inputs) {
    std::vector<uint8_t> packed;
    compressor.Compress(input.data(), input.size(), packed);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0xDA) << "the header of level 9";
    const std::vector<uint8_t> back = Uncompress(packed.data(), packed.size());
    EXPECT_EQ(std::string(back.begin(), back.end()), input);
  }
}

// The stream is the same however the input is cut, and the callback runs
// between the chunks.
TEST(Package, TheCompressorCallsBackBetweenChunksWithoutChangingTheStream) {
  // Five full chunks and a rest of 123 bytes make six pieces with five boundaries between them,
  // hence the five calls expected below.
  std::string input(5 * CompressionChunk + 123, '\0');
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>((i * i) >> 7);
  TPackageCompressor compressor;
  std::vector<uint8_t> whole, chunked;
  int calls = 0;
  compressor.Compress(input.data(), input.size(), chunked, [&calls] { ++calls; });
  EXPECT_EQ(calls, 5);
  // One call of zlib over the whole input, for comparison.
  z_stream s{};
  // Equal bytes need equal settings: level 9, a window of 15 bits with the zlib header, and memory
  // level 8. A change to the compressor's settings has to be repeated here.
  ASSERT_EQ(deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives the largest size the stream can take, so one call with Z_FINISH is enough
  // to reach Z_STREAM_END.
  whole.resize(deflateBound(&s, static_cast<uLong>(input.size())));
  s.next_in = reinterpret_cast<Bytef*>(input.data());
  s.avail_in = static_cast<uInt>(input.size());
  s.next_out = whole.data();
  s.avail_out = static_cast<uInt>(whole.size());
  ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  whole.resize(s.total_out);
  deflateEnd(&s);
  EXPECT_EQ(chunked, whole);

  // A callback that raises stops the compression.
  EXPECT_THROW(compressor.Compress(input.data(), input.size(), chunked, [] { throw Exception(u"stop"); }),
               Exception);
  // Uses the compressor and the output vector again after the stopped run; the content read back
  // must be "abc" with nothing of the large input.
  compressor.Compress("abc", 3, chunked, [] { ADD_FAILURE() << "no chunk boundary in a small input"; });
  const std::vector<uint8_t> back = Uncompress(chunked.data(), chunked.size());
  EXPECT_EQ(std::string(back.begin(), back.end()), "abc");
}

TEST(Settings, TheEnvironmentOverridesTheBuiltInValues) {
  {
    ScopedEnv unset("TAVO_PACKAGE_PASSWORD", std::nullopt);
    EXPECT_EQ(PackagePassword(), u"738196");
  }
  {
    // An empty variable counts as one that isn't set.
    ScopedEnv empty("TAVO_PACKAGE_PASSWORD", "");
    EXPECT_EQ(PackagePassword(), u"738196");
  }
  {
    // The letter outside ASCII checks that the value is decoded as UTF-8.
    ScopedEnv other("TAVO_PACKAGE_PASSWORD", "geslo ž");
    EXPECT_EQ(PackagePassword(), u"geslo ž");
  }
  // HOME is fixed for the rest of the test because the build root falls back to it when its own
  // variable is missing.
  ScopedEnv home("HOME", "/home/maker");
  {
    ScopedEnv unset("TAVO_BUILD_ROOT", std::nullopt);
    EXPECT_EQ(BuildRoot(), u"/home/maker");
  }
  // The slash at the end is dropped from the result.
  ScopedEnv root("TAVO_BUILD_ROOT", "/srv/build/");
  EXPECT_EQ(BuildRoot(), u"/srv/build");
}

TEST(Unattended, AnswersEveryDialogWithoutTheUser) {
  TestApplication();
  struct Case {
    const char* what;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    int retryAttempt;
    TModalResult answer;
  };
  // The confirmations have the same type and buttons and differ only in the attempt: a plain
  // question (0) gets No, attempts 1 to 10 get Yes, and the eleventh gets No, which ends an
  // otherwise endless retry.
  const Case cases[] = {
      {"a message", mtInformation, {mbOK}, 0, mrOk},
      {"an error", mtError, {mbOK}, 0, mrOk},
      {"the elevation question", mtConfirmation, {mbYes, mbNo}, 0, mrNo},
      {"the first retry", mtConfirmation, {mbYes, mbNo}, 1, mrYes},
      {"the tenth retry", mtConfirmation, {mbYes, mbNo}, 10, mrYes},
      {"the eleventh retry", mtConfirmation, {mbYes, mbNo}, 11, mrNo},
  };
  {
    ScopedDialogHandler unattended(UnattendedAnswer);
    for (const Case& c : cases) {
      // A case with an attempt number goes through RetryDlg, which takes neither type nor buttons,
      // so those two columns matter only to the cases with 0.
      const TModalResult answer =
          c.retryAttempt > 0 ? RetryDlg(u"text", c.retryAttempt) : MessageDlg(u"text", c.type, c.buttons);
      EXPECT_EQ(answer, c.answer) << c.what;
    }
  }

  // The first argument stands for the program. The switch is found in any case and inside a longer
  // argument, also after other ones, while "/SILENT" alone doesn't ask for the unattended mode.
  const std::vector<std::pair<std::vector<UnicodeString>, bool>> params = {
      {{u"p", u"/SILENT"}, false}, {{u"p", u"/suppressmsgboxes"}, true}, {{u"p", u"/X", u"x/SUPPRESSMSGBOXESy"}, true}};
  for (const auto& [args, requested] : params) {
    SetProcessArguments(args);
    EXPECT_EQ(UnattendedRequested(), requested);
  }
}

}  // namespace
