// The engine's crypto provider: OpenSSL in the Linux build, CNG (bcrypt.dll,
// third_party/sqlcipher/cng) in the Windows one. A file moves between the two
// builds as it is, so each must derive the same keys and compute the same
// page MACs and ciphertext as the other.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "DatabaseSupport.h"
#include "TestSupport.h"
#include "qx_SQLite3.h"

using testsupport::FirstValue;
using testsupport::TempDir;

namespace {

#ifdef _WIN32
constexpr char16_t kProviderOfThisBuild[] = u"cng";
#else
constexpr char16_t kProviderOfThisBuild[] = u"openssl";
#endif

// Asks a keyed connection which provider, engine version and cipher it runs with. The version is
// matched exactly, so moving to another engine release fails here until the expected text is
// changed along with it.
TEST(CipherProvider, IsTheOneOfThisBuildInThePinnedEngine) {
  TempDir dir;
  TSQLite3Database db;
  db.SetDatabaseName(dir.File("enc.db3"));
  db.SetPassword(u"738196");
  db.Open();
  EXPECT_EQ(FirstValue(db, u"pragma cipher_provider"), kProviderOfThisBuild);
  EXPECT_EQ(FirstValue(db, u"pragma cipher_version"), u"4.5.5 community");
  EXPECT_EQ(FirstValue(db, u"pragma cipher"), u"AES-256-CBC");
}

// A database of one 1024-byte page written by the Linux build (OpenSSL) with
// the password "738196" and user_version 738196, and the engine defaults that
// it needs to be read with.
struct LinuxWrittenFile {
  // Also becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* name;
  const char16_t* defaults;
  // Two digits for each byte, 2048 in all for the one page. The bytes can't be edited by hand: the
  // page MAC covers the content, and a changed digit makes the page unreadable.
  const char* hex;
};

// The key derivation and page MAC hashes differ from file to file, so that
// between them the files take each of SHA1, SHA256 and SHA512 through both.
// The first has the engine's defaults (PBKDF2-SHA512 of 256000 iterations and
// HMAC-SHA512), as every file the library makes has.
const LinuxWrittenFile kLinuxWrittenFiles[] = {
    {"Sha512KeysAndMacs",
     u"pragma cipher_default_page_size = 1024",
     "13973115d289f2418d504f12ce09075b81fae08ef5acc36e9314148030c968f2faec5f1bc82a899e124b66f99f4da6528e223f4a"
     "af1f71bc62e2153ed8b75063d8f2f02b7395213e44bddb1b7e189f472f01729dc9ae379997afd239b6a9ee9df6d7e84126b27dae"
     "5ccf3b7fdc8937096bbd643cd8716089d75bf39d005ec492b939badaafee3e96ae95fffca57a9908f6ae63ae0b63048ec7e0f37c"
     "b46c87d1af82078cc3ee5e6ed68624438d4fdf1c7c3e0e2ed98e1be6756dbffdf56351429a1f6951e4afb1d6c8370f2bd24c10bd"
     "685659f831edfed8d23a47f7fe136c0e2eb97242929bd5da1b7d84651bc3d45a3fc7914f605396f72c72c12df20801671f2a9a8a"
     "18845cb5959871d46282cb32de5ba0092a83ba0f573a7530d1de1dc89fa55705541b3194a46242cc4c36d59f8b1890585954dd99"
     "2c664e091fbcbad1602adc3e576684770d515f9c9b003b26d3dd01bd1525fbfa7eaaff7f466aa8251651140fa730f94d96ffb1d9"
     "21656f1787e6063228a39f01df0bc57a0240b9f38a7c8751f6385e5279fef08cde308d8339c364792ad5f9f969be0b1566c4a87d"
     "19b6ed615b1768abcd939b0ced833446e09a99081974b41fae6e5b1e0eb62abea8a80d5165c5475e774f4261440e1e483875b920"
     "bf276cca8eee5861a87390b425bce439399a0cf61dba5f3192cf514376540c3dfc199fa1c7261d87ab24fa5e867a4a51dc092196"
     "6d86af1706f4312082fbb84ed8fa03a787f3a00e04d7adbdbc5d5bd1ab267f29c4bd20ba2f65b04a081a1ece3ec8de0f7fece4ee"
     "6835a735a16c1d9ecec6b862a795fc354989cecd16194308e0ae7d2ded7d580fafd538733e1a8069bf2377635ba1d8f06b8167c3"
     "bd2661e483696ee4cac0f0b8967dcbed419dd22db2c4665d4553f89e1e44ea760df30ccabfbd7aab25bb9fe4a49f814c7faba9eb"
     "fa8e77083aa257717eda922ed27da231cf8756bc06233d4bc249ee531aa15267d7d9068d014461087b982b81d66b1fed864305d7"
     "4a91ec37c00fd371d0cbf4db2526d0fdb67ee4004b9820136ca964c65bca49413c5847564a308c66e421c7381c1ae9b58696b3fa"
     "bacdf0dc132f3029bdb7d8d3829f31b728cedb7d373cc5f217ea15641192aaf374dc974369c681acd1761d911660d35e69faff58"
     "db5cf57cb5c1d2cfc7371575568b725f05d26662008d59ebc707ec10c511e2022924aa9844e3814f2433aa739c49ac3b3910dd55"
     "86b19c479ac4d7f066ad177a68c269fd8dd6a7efc933a60c2b42d8afa494cbf36f366b4d41c7080cbd950a1f4a3bff165d48529a"
     "6cf0d109539bdc8f4bca07ec43b9e74b7b85bf8165730fff338979084834efd23bae635cfde4d3814fe70f7eb71a93076e6a6328"
     "27bcd5addbdb44452bf2e93361da989b769da631d21ea9c3de91bce28e1ccd5d05f47bb9"},
    {"Sha1KeysSha256Macs",
     u"pragma cipher_default_page_size = 1024; pragma cipher_default_kdf_iter = 4000;"
     u" pragma cipher_default_kdf_algorithm = PBKDF2_HMAC_SHA1; pragma cipher_default_hmac_algorithm = HMAC_SHA256",
     "3aed255871c9000557960f43112d222a192b5580ea26ba821ef0a746558ed5dc64450cb5c3ba208bbd442345f6822ca7ef46280b"
     "6901d40b257472e2a12b0aaa4f59b4644c21f0c34cdadbaecbc42298939493301888886d9bd0466c46f894b7a4f2311d4777fead"
     "03cdd44910725e004f3b8652d6c896227bb8affa8fb8396662327fa2cbdd448530d7ca99f0e4a911ccc063700d1354d4ef28add3"
     "3601b0c388052992195cedfef7529ec2edb19e8492732c435b952d60f3ff2de618658487e364ae38a99202adb37c32db9bee67c4"
     "270647c04eebac80cf62b9b301ed2c5db269c405d8dd866cbcd94076d9a5db4284974fff4d124bf4697e76cb99b7f41234016890"
     "8f78603d384c88909a5c5a715a425c5c05fa183db5a51750f930f022a7accd9257b9c3d9488b404b2d102f601cc12632b779074d"
     "105348258425424a138e349a7b9e33db431dc98c5ade94fef51da1b5baf59732e2f3feac57d4a522d44cd74a1babc3617511bd16"
     "eef5f31bc1f2206ce0954d863c977d621bff7752ab8facb2bc6ebbb08adf28af47a8950af6bd527d701900f744ceb8bd6163249e"
     "614e02a5132cdabbae004df546aab7dad951090faa77709d69ef91abbcc8465c832f2bfe226d207aa053b358df4fb4a9d0ee9fd7"
     "f7a652aa07697c72886d5b8349b2704655b1fa6c38ebe3d7edd157f620847daff40f78106c8c659adb55d1747f9e75541e872a9d"
     "49791d9c50a25193fdb5f130d73122ee7989faf81d7c65a66bf24d4157f1feff8dc090061b9867584c7116476d8095d899f6f5c7"
     "e7e706fd95cf94243a5f220a53aec0dc2a2be855830bfe9fac3ced88d05957bf24be9ec990f80f61b8e7baa94233c218b03eba40"
     "560f52859a70514d25c23c712bb60dbf4316196724838a573b5032e637154e2db85e20f1fc5cbdad6ed7b989ad31d3b30bf72d80"
     "ad5f622b08846c621f83b3d14181bd3968311e8dc270b014457f761f6a46db1fc3ed5f59ad82077711dbb0e78b07368b71550477"
     "33e63d62c111b76dcbe2238d79f472594586b2fbf0bf0e751a8a69cde24b71903d7da88d55fbb65b8fb975b0e8490fe66bff7619"
     "168a97b30baf0a2de680cdc8fc4ef0576601c7600260b02a8b033e14bba16695b4c014f56007d0554210ad814ad938012614cd22"
     "6af5fdac32ab0af0c91b72151f75cea37e1724fbdf3d1266cbc72285c5ebbd58510184ea65698a7e95aba138baaf6c9d91a4cb67"
     "05a11192a335746680c3c64ba0e33b40799c140b2084e86b2d82a75eab83c16ad45ec9dea767ffdc72b92285f9b0009c69c02fa8"
     "b94c4b8203ad8a652a9ced8555b729a2864f0380743ddd562daac98080ffcd37f732d49afc2e1adbef2a7f6cd6a182d9bc896d99"
     "8de335569a3152e4bd95a0cb2ff712079f43c0e3c0f78ed378763e0e4b9ec47bfa84fcb6"},
    {"Sha256KeysSha1Macs",
     u"pragma cipher_default_page_size = 1024; pragma cipher_default_kdf_iter = 4000;"
     u" pragma cipher_default_kdf_algorithm = PBKDF2_HMAC_SHA256; pragma cipher_default_hmac_algorithm = HMAC_SHA1",
     "6219fb82a316017be0463a6e48f4f2a9c2ae4149789ee1d971a729ee8dc9b2144a2ed3a754bb56c683f31dabe80de1aa6c13f5e8"
     "e082fccc3416e2fca9ab9bd5950c00dc92710eef3bc91675393cefd1dfb0f971030a6589ab7cebc7385fe2f5eab45e242bd6ad15"
     "dd838da6699611d945bc55161656c28924b6f835c8d69c732975aac1a576f51b12e53625279ca3a94caea3c3f73ceaa6c239310d"
     "fadf39f3b1017ea8b13099ed36d9615c0ff56c5b8868043f8bfa940f4358e3a8bdb1f8b4cf09d0f29e9b43cb3239c64dc35282bc"
     "e93d88ccbf5afe3c8dacd19225c9d6a2f8bbe329701beb4fed6d5825c3b69507e7404315d27bdb5c34c085bfbbbe53db5d6f358e"
     "a698b228cbe69c239a4889875b5f845622fa0b84788811bece66407ae7d7f7c7b6e9d93afbbb72ccd074d87ee0d32838f7c3da52"
     "a172bfcaedb6e1963b0275b5c5bf03c70018cdd37d3e796c86dce488f1ab79e98f408b48d97136fcff9ee8696923135db375a3ec"
     "168b1ed07b5648f1575d4c1b6b354bba0ca98eb6c4cf80be70a1231792542c57d74ce235f3c9b9202ca02418c8dd4e0229d1eff1"
     "bb7809b8a2c0b70e48617bdfa5a68ada04fcf75ea8242c6f2c7b90a78274f6789578f0e4c26cb9feff0ab101603e06d77b35590d"
     "14259316fb83401a8388309c12c9b8a2250c506745072451c04a2d6dfb6a3525850570f216d5f0e2b1cf1d0deaa7ade364643d6e"
     "16cfee5a060aa0355ef60df7f44697ea4a68cf56d285a2a546289459dde6b547cdf83b3895df9ff0ea9964df86a9197f488d96bc"
     "ff6ac3d63dbd16dad20bac5bedec991863a751d1a9908215846b37a176254d64106e010cbd0aab40919944c4f72d95810d854d50"
     "ed5091a41cf6b59eec2f0e921cea22e0b89957a58f8cbf7adbb161ce5e438dbcb3ee94b63440e10810a270c667f630110c85098a"
     "8bc3ca67a0c81ea8904c774e027764c8fd38a859552887cf32bf07069a02a6cdbbf1b7e15ac8b65c554ec533f7d95c760315b878"
     "2b5401274f4d4ae5aba44d68824863b56a5d426eaf204c8f93de5c935ec5b38b7335fce8399afc5590fde7928cc0e3a384adc438"
     "8b742a4c7959db1d2bea01beebeabdbae144b2cdb0ba49fa93f4d151bc595914c257048dee5c1cca319d88dd4340d9cad55bcee4"
     "e77536c6209c0503a37ce3b8f7d66f00918773404f949d9aafd59b2ebdbb87d6385b8b131ba4382e530b005f50c39066fd178070"
     "318d59929244787f6fa9418b930c852cb9a54bbd86754c16dc049fb648ab166afe1660ab048f8026658b49a8d8ee971afe0a36cd"
     "bc50d829eab1a0d9a5c5d3f25a5945ea316da122ed5f8ed6a9fb47e755fd2a105550e07e9b64120926e82b420a7de21cb9b48f0b"
     "ed97b6c7bc9ca73d75329170ac4c662b63ed7f67b87045f20367483ee05c30717f9706e2"},
};

// Names the case in failure messages, in place of its bytes.
void PrintTo(const LinuxWrittenFile& file, std::ostream* out) { *out << file.name; }

// Turns each pair of digits into one byte, so "1397" gives 0x13 and 0x97. Values above 0x7F turn
// negative where char is signed but keep their bits. A single digit left at the end is dropped
// without an error, and a pair that does not start with a hex digit makes std::stoi throw; the
// size check in SetUp catches a table entry of the wrong length.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// The engine defaults are the process's: each case sets its own and puts
// back the ones it found, so that no other test opens a file with them.
class LinuxFile : public testing::TestWithParam<LinuxWrittenFile> {
 protected:
  // The order matters: the present defaults are read first, then the case's own are set, and the
  // test body opens the file last. Reading them after the change would make TearDown put the
  // case's values back instead of the process's.
  void SetUp() override {
    settings_ = testsupport::OpenMemoryDatabase();
    for (const char16_t* name : kDefaults) {
      const std::u16string pragma = std::u16string(u"pragma ") + name;
      saved_ += pragma + u" = " + FirstValue(*settings_, pragma) + u";";
    }
    // From here on a connection opened anywhere in the process would take these defaults, until
    // TearDown runs.
    settings_->Execute(GetParam().defaults);
    file_ = dir_.File("linux.db3");
    const std::string bytes = FromHex(GetParam().hex);
    // A failed assertion leaves SetUp at once, so no file is written and the test body is skipped.
    // TearDown still runs and restores the defaults.
    ASSERT_EQ(bytes.size(), 1024u);
    testsupport::WriteFile(dir_.Path("linux.db3"), bytes);
  }
  // Runs after a failed SetUp too. The pointer is null if the memory database could not be opened,
  // and in that case no default was changed yet.
  void TearDown() override {
    if (settings_ != nullptr) settings_->Execute(saved_);
  }

  // The path in the form SetDatabaseName takes; the test body needs nothing else from the fixture.
  UnicodeString file_;

 private:
  // Has to name every default that an entry of kLinuxWrittenFiles sets. One that is missing here
  // would not be saved, and its changed value would stay in force for the tests that follow.
  static constexpr const char16_t* kDefaults[] = {u"cipher_default_page_size", u"cipher_default_kdf_iter",
                                                  u"cipher_default_kdf_algorithm", u"cipher_default_hmac_algorithm"};
  TempDir dir_;
  // Never touches the encrypted file. It stays open from SetUp to TearDown as the connection
  // through which the defaults are read, set and put back.
  std::unique_ptr<TSQLite3Database> settings_;
  std::u16string saved_;
};

// Reading the file checks this build's key derivation, page MAC and
// decryption against OpenSSL's. The pages it then writes must read back whole:
// with the other three proven, that checks its encryption too.
TEST_P(LinuxFile, OpensAndTakesPagesOfThisBuildThatReadBack) {
  TSQLite3Database db;
  db.SetDatabaseName(file_);
  // The password every file in the table was written with. A wrong key, a wrong MAC or wrong plain
  // text would each make the open or the first read fail.
  db.SetPassword(u"738196");
  db.Open();
  // The number is kept in the database header on the first page, so reading it back right shows
  // that this page was decrypted properly.
  EXPECT_EQ(FirstValue(db, u"pragma user_version"), u"738196");
  // Forty rows of 200 characters are 8000 bytes of text, far more than one page of 1024 bytes
  // holds. The insert therefore makes this build encrypt a number of new pages besides rewriting
  // the first.
  db.Execute(
      u"create table T(n, b);"
      u" with recursive k(n) as (select 1 union all select n + 1 from k where n < 40)"
      u" insert into T select n, printf('%200d', n) from k");
  db.Close();

  // The reopened connection starts with an empty page cache and derives its key again, so what
  // follows is read from the file and not from memory.
  db.Open();
  // The numbers 1 to 40 add up to 820, and printf pads each one to 200 characters, which gives 40
  // * 200 = 8000.
  EXPECT_EQ(FirstValue(db, u"select count(*) || ' ' || sum(n) || ' ' || sum(length(b)) from T"), u"40 820 8000");
  EXPECT_EQ(FirstValue(db, u"pragma cipher_integrity_check"), u"<no row>");
  // The first page was written again by this build, so the old value must have survived its
  // encryption as well.
  EXPECT_EQ(FirstValue(db, u"pragma user_version"), u"738196");
}

// Makes one test per file, named after the entry, so that a failure tells at once which pairing of
// hashes went wrong.
INSTANTIATE_TEST_SUITE_P(CipherProvider, LinuxFile, testing::ValuesIn(kLinuxWrittenFiles),
                         [](const testing::TestParamInfo<LinuxWrittenFile>& file) { return file.param.name; });

}  // namespace
