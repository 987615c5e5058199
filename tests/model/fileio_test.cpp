// Problems and solutions through the exported file and string functions.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/model_testutil.h"

namespace tvo {
namespace {

// Takes problems and solutions through write and read round trips, in files and in narrow and wide
// strings. The fixture loads this LP text, which gives two constraints and two variables, and then
// fills the current solution by hand, so the solution tests need no optimization. The tests write,
// read back and compare, and mix in refused calls whose codes and side effects matter as much as
// the successes. Files live in a temporary folder named after the running test, made after the
// base class has set up the model and removed after it has torn it down.
const char kLp[] = "Minimize\n obj: x + 2 y\nSubject To\n c1: x + y >= 1\n c2: x - y <= 3\nEnd\n";

// With gunzip set, the content is decompressed through zlib; otherwise the raw bytes come back. A
// file that cannot be opened gives an empty string either way. The gzread loop ends on 0 (end) as
// well as on a negative error, so a damaged stream yields the bytes decoded up to that point.
std::string FileBytes(const std::string& path, bool gunzip) {
    std::string bytes;
    if (gunzip) {
        gzFile f = gzopen(path.c_str(), "rb");
        char buf[4096];
        int n = 0;
        while (f != nullptr && (n = gzread(f, buf, sizeof(buf))) > 0)
            bytes.append(buf, static_cast<std::size_t>(n));
        if (f != nullptr) gzclose(f);
    } else {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

// Gives the tests a loaded model, a hand-made solution and a folder of their own. Path, Values and
// Forget are the vocabulary of the round trips: write to a path, undefine the solution, read it
// and compare the collected values.
class FileIoModelTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Process id plus test name keep test processes that run at the same time out of each
        // other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("tvo_model_fileio_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder left by an aborted run could carry the same name;
        // its files would upset the tests that expect a file to be absent.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Must come before the solution is filled: the loop below writes entries 0 and 1 of rows
        // and columns, which relies on a problem of two constraints and two variables. A failed
        // assertion here keeps the test body from running.
        ASSERT_EQ(TvoReadStringProblem(model_, kLp, TvoCompressionTypeNone, TvoEncodingTypeNone,
                                       TvoProblemFormatLp),
                  TvoRetOk);
        // A solution to carry around: keys and values of every kind.
        Sol<double>& sol = M().GetCurrentSol();
        // Most of these numbers have no finite binary form: 1/3 for row 0, 2/7 and 9/7 for the
        // columns. The reduced costs 1e-17 and 2e-17 would turn into 0 under a fixed number of
        // decimals. An exact comparison after a round trip therefore demands that the text carries
        // full double precision.
        for (int i = 0; i < 2; ++i) {
            sol.ModifyKs()[i] = static_cast<char>(TvoStaUp + i);
            sol.ModifyXs()[i] = 1.0 / (i + 3);
            sol.ModifyDualCons()[i] = -0.25 * i;
            sol.ModifyKx()[i] = static_cast<char>(TvoStaLo + 2 * i);
            sol.ModifyXx()[i] = 2.0 / 7.0 + i;
            sol.ModifyRc()[i] = 1e-17 * (i + 1);
        }
    }
    // The folder goes last, after the base class has finished with the model.
    void TearDown() override {
        ModelTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // The current solution's values, in one vector.
    std::vector<double> Values() {
        // Rows come first, as key, value and dual, then columns as key, value and reduced cost: 12
        // numbers in all. Keys are converted to double so that a single vector comparison covers
        // everything.
        const Sol<double>& s = M().GetCurrentSol();
        std::vector<double> v;
        for (int i = 0; i < 2; ++i)
            v.insert(v.end(), {double(s.GetKs()[i]), s.GetXs()[i], s.GetDualCons()[i]});
        for (int j = 0; j < 2; ++j) v.insert(v.end(), {double(s.GetKx()[j]), s.GetXx()[j], s.GetRc()[j]});
        return v;
    }
    // Called between a write and the matching read, so that the read starts from an undefined
    // solution and not from the one just written.
    void Forget() { M().GetCurrentSol().Undefine(); }

    std::filesystem::path dir_;
};

// Covers the good round trips first and the refusals after them, because the damaged file is made
// from the compressed file that the loop leaves behind.
TEST_F(FileIoModelTest, SolutionFilesPlainAndCompressed) {
    const std::vector<double> original = Values();
    for (const char* name : {"s.sol", "s.sol.gz"}) {
        // Without clearing, the messages of the plain file would satisfy the checks for the
        // compressed one.
        log_.clear();
        ASSERT_EQ(TvoWriteSolution(model_, Path(name).c_str()), TvoRetOk) << name;
        EXPECT_TRUE(Has(L"Write solution file : "));
        EXPECT_TRUE(Has(L"Write time : "));
        Forget();
        ASSERT_EQ(TvoReadSolution(model_, Path(name).c_str()), TvoRetOk) << name;
        EXPECT_TRUE(Has(L"Read time : "));
        // Doubles are compared exactly, without a tolerance; the file must not lose a bit.
        EXPECT_EQ(Values(), original) << name;
    }
    // Compression is a mere wrapper: unpacked, the compressed file equals the plain one byte for
    // byte.
    EXPECT_EQ(FileBytes(Path("s.sol.gz"), true), FileBytes(Path("s.sol"), false));
    // Refusals: the existence test comes first, then the extension.
    std::ofstream(Path("x.lp")) << "x";
    // These files have to exist, or the missing-file code would hide the extension code. Their
    // content plays no part.
    std::ofstream(Path("x.lp.gz")) << "x";
    std::ofstream(Path("x.SOL")) << "x";
    // "missing.lp" has two faults, no file and a wrong extension, and its code shows which test
    // runs first. "x.SOL" shows that the extension is compared with regard to case, and "x.lp.gz"
    // that the message names the double extension.
    struct Case {
        const char* name;
        int code;
        const wchar_t* line;
    } cases[] = {{"missing.lp", TvoRetNoFile, L"Tarvo could not find the solution file : "},
                 {"x.lp", TvoRetExtFile, L"Unsupported solution file extension : .lp\n"},
                 {"x.lp.gz", TvoRetExtFile, L"Unsupported solution file extension : .lp.gz\n"},
                 {"x.SOL", TvoRetExtFile, L"Unsupported solution file extension : .SOL\n"}};
    for (const Case& c : cases) {
        log_.clear();
        EXPECT_EQ(TvoReadSolution(model_, Path(c.name).c_str()), c.code) << c.name;
        EXPECT_TRUE(Has(c.line)) << c.name;
    }
    // A refused extension must be noticed before the output is opened, otherwise an empty out.txt
    // would stay behind.
    EXPECT_EQ(TvoWriteSolution(model_, Path("out.txt").c_str()), TvoRetExtFile);
    EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
    // A damaged compressed file is a gzip error; malformed XML a solution read error.
    std::string packed = FileBytes(Path("s.sol.gz"), false);
    // A gzip stream ends in eight bytes, a checksum and then the length. Cutting four leaves the
    // compressed data whole and the length missing, so the reader has to insist on a complete
    // trailer.
    packed.resize(packed.size() - 4);
    std::ofstream(Path("cut.sol.gz"), std::ios::binary) << packed;
    EXPECT_EQ(TvoReadSolution(model_, Path("cut.sol.gz").c_str()), TvoRetGzip);
    std::ofstream(Path("bad.sol")) << "<lpsol><constraints>";
    EXPECT_EQ(TvoReadSolution(model_, Path("bad.sol").c_str()), TvoRetReadSolFile);
    // None of the failed reads and writes above may touch the solution; it is still the one from
    // the last good read.
    EXPECT_EQ(Values(), original);
}

// For each encoding the solution goes through the wide and then the UTF-8 functions, always in the
// order length, write, undefine, read. Gzip, empty and null texts follow as special cases.
TEST_F(FileIoModelTest, SolutionStringsWideAndUtf8) {
    const std::vector<double> original = Values();
    long long wide = 0, narrow = 0;
    log_.clear();
    ASSERT_EQ(TvoGetWriteStringSolutionLengthW(model_, &wide, TvoCompressionTypeNone, TvoEncodingTypeNone),
              TvoRetOk);
    ASSERT_EQ(TvoGetWriteStringSolutionLength(model_, &narrow, TvoCompressionTypeNone, TvoEncodingTypeNone),
              TvoRetOk);
    // Asking for a length is silent, unlike the file functions, which log what they do.
    EXPECT_TRUE(log_.empty());
    // The UTF-8 length is an upper bound, not the exact size: a character takes at most four
    // bytes, so a wide length of 100 gives 400.
    EXPECT_EQ(narrow, 4 * wide);
    // The third encoding is passed as the bare number 3 and has to make the round trip like the
    // two named ones.
    for (TvoEncodingType e : {TvoEncodingTypeNone, TvoEncodingTypeBase64, static_cast<TvoEncodingType>(3)}) {
        ASSERT_EQ(TvoGetWriteStringSolutionLengthW(model_, &wide, TvoCompressionTypeNone, e), TvoRetOk);
        std::vector<wchar_t> wtext(static_cast<std::size_t>(wide));
        ASSERT_EQ(TvoWriteStringSolutionW(model_, wtext.data(), TvoCompressionTypeNone, e), TvoRetOk);
        // The wide length is exact and includes the terminating zero, so a buffer of that size is
        // filled to its last character.
        EXPECT_EQ(static_cast<long long>(std::wcslen(wtext.data())) + 1, wide);
        Forget();
        ASSERT_EQ(TvoReadStringSolutionW(model_, wtext.data(), TvoCompressionTypeNone, e), TvoRetOk);
        EXPECT_EQ(Values(), original);

        // The length is asked for again in each round since it depends on the encoding.
        ASSERT_EQ(TvoGetWriteStringSolutionLength(model_, &narrow, TvoCompressionTypeNone, e), TvoRetOk);
        std::vector<char> text(static_cast<std::size_t>(narrow));
        ASSERT_EQ(TvoWriteStringSolution(model_, text.data(), TvoCompressionTypeNone, e), TvoRetOk);
        Forget();
        ASSERT_EQ(TvoReadStringSolution(model_, text.data(), TvoCompressionTypeNone, e), TvoRetOk);
        EXPECT_EQ(Values(), original);
    }
    // A gzip text (base64 or not inside it) holds zero bytes: the UTF-8 forms refuse it.
    char small[8] = "";
    for (TvoEncodingType e : {TvoEncodingTypeNone, TvoEncodingTypeBase64}) {
        EXPECT_EQ(TvoGetWriteStringSolutionLength(model_, &narrow, TvoCompressionTypeGzip, e),
                  TvoRetUnSupport);
        // Eight bytes could not hold a solution text, so the refusal has to come before anything
        // is written to the buffer.
        EXPECT_EQ(TvoWriteStringSolution(model_, small, TvoCompressionTypeGzip, e), TvoRetUnSupport);
        // Reading is not refused as unsupported. The three bytes are taken as compressed data, and
        // being too short for a gzip stream they end in the gzip code.
        EXPECT_EQ(TvoReadStringSolution(model_, "\x1f\x8b\x08", TvoCompressionTypeGzip, e), TvoRetGzip);
    }
    EXPECT_TRUE(Has(L"cannot pass as a NUL-terminated UTF-8 string"));
    // The wide length counts every compressed character, zeros included.
    ASSERT_EQ(TvoGetWriteStringSolutionLengthW(model_, &wide, TvoCompressionTypeGzip, TvoEncodingTypeNone),
              TvoRetOk);
    std::vector<wchar_t> packed(static_cast<std::size_t>(wide));
    ASSERT_EQ(TvoWriteStringSolutionW(model_, packed.data(), TvoCompressionTypeGzip, TvoEncodingTypeNone),
              TvoRetOk);
    // The fourth byte of a gzip header holds flags and is zero here. A host that measured this
    // text with wcslen would get 3, so it has to go by the length the interface returned.
    EXPECT_EQ(packed[3], L'\0');
    EXPECT_EQ(packed[static_cast<std::size_t>(wide) - 1], L'\0');
    // Empty and null texts.
    log_.clear();
    // The two forms differ on an empty text: the UTF-8 one returns success without a message, the
    // wide one a read error. A null pointer is refused with its own code.
    EXPECT_EQ(TvoReadStringSolution(model_, "", TvoCompressionTypeNone, TvoEncodingTypeNone), TvoRetOk);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(TvoReadStringSolutionW(model_, L"", TvoCompressionTypeNone, TvoEncodingTypeNone),
              TvoRetReadSolFile);
    EXPECT_EQ(TvoReadStringSolution(model_, nullptr, TvoCompressionTypeNone, TvoEncodingTypeNone),
              TvoRetNullPtr);
    EXPECT_EQ(TvoWriteStringSolution(model_, nullptr, TvoCompressionTypeNone, TvoEncodingTypeNone),
              TvoRetNullPtr);
    EXPECT_EQ(TvoGetWriteStringSolutionLengthW(model_, nullptr, TvoCompressionTypeNone, TvoEncodingTypeNone),
              TvoRetNullPtr);
}

// Compares problems by their MPS text: if a written problem is read and written again, both texts
// must agree, which covers names, coefficients and bounds in one check.
TEST_F(FileIoModelTest, ProblemStringsWideAndUtf8) {
    long long wide = 0, narrow = 0;
    const TvoCompressionType none = TvoCompressionTypeNone;
    ASSERT_EQ(TvoGetWriteStringProblemLengthW(model_, &wide, none, TvoEncodingTypeNone, TvoProblemFormatMps),
              TvoRetOk);
    ASSERT_EQ(TvoGetWriteStringProblemLength(model_, &narrow, none, TvoEncodingTypeNone, TvoProblemFormatMps),
              TvoRetOk);
    EXPECT_EQ(narrow, 4 * wide);
    std::vector<char> text(static_cast<std::size_t>(narrow));
    ASSERT_EQ(TvoWriteStringProblem(model_, text.data(), none, TvoEncodingTypeNone, TvoProblemFormatMps),
              TvoRetOk);
    // The text is plain ASCII, one byte per character, so it fills just a quarter of the UTF-8
    // buffer, and its true length equals the wide one.
    EXPECT_EQ(static_cast<long long>(std::strlen(text.data())) + 1, wide);
    std::vector<wchar_t> wtext(static_cast<std::size_t>(wide));
    ASSERT_EQ(TvoWriteStringProblemW(model_, wtext.data(), none, TvoEncodingTypeNone, TvoProblemFormatMps),
              TvoRetOk);
    // Replaces the model by its own output, so the next write shows what the reader made of it.
    ASSERT_EQ(TvoReadStringProblemW(model_, wtext.data(), none, TvoEncodingTypeNone, TvoProblemFormatMps),
              TvoRetOk);
    std::vector<char> again(static_cast<std::size_t>(narrow));
    ASSERT_EQ(TvoWriteStringProblem(model_, again.data(), none, TvoEncodingTypeNone, TvoProblemFormatMps),
              TvoRetOk);
    EXPECT_STREQ(again.data(), text.data());
    // Base64 alone crosses the UTF-8 interface; a gzip text cannot.
    ASSERT_EQ(
        TvoGetWriteStringProblemLength(model_, &narrow, none, TvoEncodingTypeBase64, TvoProblemFormatLp),
        TvoRetOk);
    std::vector<char> encoded(static_cast<std::size_t>(narrow));
    ASSERT_EQ(TvoWriteStringProblem(model_, encoded.data(), none, TvoEncodingTypeBase64, TvoProblemFormatLp),
              TvoRetOk);
    ASSERT_EQ(TvoReadStringProblem(model_, encoded.data(), none, TvoEncodingTypeBase64, TvoProblemFormatLp),
              TvoRetOk);
    // The buffer was sized for the first MPS text. It fits again because the trip through base64
    // LP must leave the same problem.
    ASSERT_EQ(TvoWriteStringProblem(model_, again.data(), none, TvoEncodingTypeNone, TvoProblemFormatMps),
              TvoRetOk);
    EXPECT_STREQ(again.data(), text.data());
    const TvoCompressionType gz = TvoCompressionTypeGzip;
    for (TvoEncodingType e : {TvoEncodingTypeNone, TvoEncodingTypeBase64}) {
        EXPECT_EQ(TvoGetWriteStringProblemLength(model_, &narrow, gz, e, TvoProblemFormatLp),
                  TvoRetUnSupport);
        EXPECT_EQ(TvoWriteStringProblem(model_, encoded.data(), gz, e, TvoProblemFormatLp), TvoRetUnSupport);
        EXPECT_EQ(TvoReadStringProblem(model_, "\x1f\x8b\x08", gz, e, TvoProblemFormatLp), TvoRetGzip);
    }
    // An empty problem text counts as a null pointer, whereas the UTF-8 solution reader accepts an
    // empty text.
    EXPECT_EQ(TvoReadStringProblem(model_, "", none, TvoEncodingTypeNone, TvoProblemFormatLp), TvoRetNullPtr);
    EXPECT_EQ(TvoReadStringProblem(model_, nullptr, none, TvoEncodingTypeNone, TvoProblemFormatLp),
              TvoRetNullPtr);
    int m = 0;
    ASSERT_EQ(TvoGetCons(model_, &m), TvoRetOk);
    EXPECT_EQ(m, 2);  // refused arguments leave the model as it was
}

TEST_F(FileIoModelTest, Utf8NamesOfAnyLength) {
    // A path of more than 1,000 characters with non-ASCII letters in it.
    std::filesystem::path deep = dir_;
    // Each folder name has 180 letters and a two-byte character, 182 bytes, which stays below the
    // usual limit of 255 for one name. Six of them with their separators add 6 * 183 = 1098 bytes
    // and so pass 1,000.
    for (int k = 0; k < 6; ++k) deep /= std::string(180, static_cast<char>('a' + k)) + "\xc3\xa9";
    std::filesystem::create_directories(deep);
    // The hex escape ends at the "l" because that is no hex digit. A letter from a to f in its
    // place would be swallowed by the escape.
    const std::string name = (deep / "mod\xc3\xa8le.lp").string();
    ASSERT_GT(name.size(), 1000u);
    ASSERT_EQ(TvoWriteProblem(model_, name.c_str()), TvoRetOk);
    ASSERT_TRUE(std::filesystem::exists(name));
    // The file is found again under the same bytes, so writer and reader convert the name alike.
    ASSERT_EQ(TvoReadProblem(model_, name.c_str()), TvoRetOk);
    int m = 0;
    ASSERT_EQ(TvoGetCons(model_, &m), TvoRetOk);
    EXPECT_EQ(m, 2);
    // The byte 0xff occurs in no valid UTF-8 text. The conversion code comes back although no such
    // file exists, so the name is converted before the file is looked for.
    EXPECT_EQ(TvoReadProblem(model_, "bad\xff.lp"), TvoRetUtf8Conversion);
    EXPECT_EQ(TvoReadProblem(model_, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoWriteProblem(model_, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoWriteSolution(model_, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoReadMipDebugSol(model_, nullptr), TvoRetNullPtr);
}

// Base64 carries bytes: a character above U+00FF is refused with 34 both ways, the model untouched.
TEST_F(FileIoModelTest, Base64RefusesCharactersAboveU00FF) {
    const TvoCompressionType none = TvoCompressionTypeNone;
    // The three bytes after the x are U+20AC in UTF-8, a valid character that does not fit in one
    // byte. The fault is thus its value, not its encoding.
    EXPECT_EQ(TvoReadStringProblem(model_, "x\xe2\x82\xac", none, TvoEncodingTypeBase64, TvoProblemFormatLp),
              TvoRetUtf8Conversion);
    // Four valid base64 characters stand before the bad one; a good beginning must not get part of
    // the text read.
    EXPECT_EQ(TvoReadStringProblemW(model_, L"TWlu\u20ac", none, TvoEncodingTypeBase64, TvoProblemFormatMps),
              TvoRetUtf8Conversion);
    int m = 0, n = 0;
    ASSERT_EQ(TvoGetCons(model_, &m), TvoRetOk);
    ASSERT_EQ(TvoGetVars(model_, &n), TvoRetOk);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(n, 2);

    // The name carries the character into the text to be written, which makes the writing side
    // fail as well.
    ASSERT_EQ(TvoSetNameVarsI(model_, 0, "x\xe2\x82\xac"), TvoRetOk);
    long long len = 0;
    // The length call fails with the same code as the write, so a host learns of the trouble
    // before it allocates a buffer.
    EXPECT_EQ(TvoGetWriteStringProblemLengthW(model_, &len, none, TvoEncodingTypeBase64, TvoProblemFormatLp),
              TvoRetUtf8Conversion);
    // A fixed size is used because the length call above gives no usable length.
    std::vector<wchar_t> text(4096);
    EXPECT_EQ(TvoWriteStringProblemW(model_, text.data(), none, TvoEncodingTypeBase64, TvoProblemFormatLp),
              TvoRetUtf8Conversion);
    // Without base64 the name passes.
    ASSERT_EQ(TvoWriteStringProblemW(model_, text.data(), none, TvoEncodingTypeNone, TvoProblemFormatLp),
              TvoRetOk);
    EXPECT_NE(std::wstring(text.data()).find(L"x\u20ac"), std::wstring::npos);
}

// Only the file name asks for the presolved or the dual problem, not the folders on its path.
TEST_F(FileIoModelTest, ProblemMarkersAreLookedForInTheFileNameOnly) {
    // Both folder names contain a marker between dots, "dua" and "pre", while the file names have
    // none. The files must appear under their full path and be readable from there.
    const std::filesystem::path folder = dir_ / "x.dua.d";
    std::filesystem::create_directories(folder / "y.pre.d");
    for (const std::filesystem::path& name : {folder / "m.lp", folder / "y.pre.d" / "m.mps"}) {
        ASSERT_EQ(TvoWriteProblem(model_, name.string().c_str()), TvoRetOk) << name;
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
        ASSERT_EQ(TvoReadProblem(model_, name.string().c_str()), TvoRetOk) << name;
    }
    // In the file name a marker is taken out of the name that is written.
    for (const char* file : {"m.dua.lp", "m.pre.mps"}) {
        const std::filesystem::path name = dir_ / file;
        EXPECT_EQ(TvoWriteProblem(model_, name.string().c_str()), TvoRetOk) << file;
        EXPECT_FALSE(std::filesystem::exists(name)) << file;
        // Taking the stem twice drops the extension and the marker: "m.dua.lp" becomes "m.dua",
        // then "m", and with the extension "m.lp".
        EXPECT_TRUE(std::filesystem::exists(dir_ / (name.stem().stem().string() + name.extension().string())))
            << file;
    }
}

// Names the MPS format cannot hold (a "$" that starts a comment, a blank, a name given twice):
// the file written still reads back as the same problem, under generic names.
TEST_F(FileIoModelTest, MpsWrittenFromNamesItCannotHoldReadsBack) {
    const TvoCompressionType none = TvoCompressionTypeNone;
    struct {
        const char* what;
        const char* lp;
        const char* blankVarName;  // a name set through the interface, or null
    } cases[] = {
        {"$ in a variable name",
         "Minimize\n obj: $x + 2 y\nSubject To\n c1: $x + y >= 1\n c2: $x - y <= 3\nEnd\n", nullptr},
        {"$ in a constraint name",
         "Minimize\n obj: x + 2 y\nSubject To\n $c: x + y >= 1\n c2: x - y <= 3\nEnd\n", nullptr},
        {"a constraint name twice",
         "Minimize\n obj: x + 2 y\nSubject To\n c: x + y >= 1\n c: x - y <= 3\nEnd\n", nullptr},
        {"a constraint named as the objective",
         "Minimize\n obj: x + 2 y\nSubject To\n obj: x + y >= 1\n c2: x - y <= 3\nEnd\n", nullptr},
        {"a blank in a name", kLp, "x y"},
    };
    // The cases differ in names but not in numbers. With the usual lower bounds of zero, x = 1 and
    // y = 0 is optimal with objective 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(TvoReadStringProblem(model_, c.lp, none, TvoEncodingTypeNone, TvoProblemFormatLp),
                  TvoRetOk);
        // The blank has to be set through the interface, since in LP text it would separate two
        // names.
        if (c.blankVarName != nullptr) {
            ASSERT_EQ(TvoSetNameVarsI(model_, 0, c.blankVarName), TvoRetOk);
        }
        // The reference value is taken before the write, while the model still has its own names.
        ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
        double expected = 0;
        ASSERT_EQ(TvoGetDbInfo(model_, TvoInfoDbPrimObj, &expected), TvoRetOk);
        long long len = 0;
        ASSERT_EQ(
            TvoGetWriteStringProblemLength(model_, &len, none, TvoEncodingTypeNone, TvoProblemFormatMps),
            TvoRetOk);
        std::vector<char> text(static_cast<std::size_t>(len));
        ASSERT_EQ(TvoWriteStringProblem(model_, text.data(), none, TvoEncodingTypeNone, TvoProblemFormatMps),
                  TvoRetOk);
        EXPECT_TRUE(Has(L"Reverting to generic names due to names the MPS format cannot hold"));
        ASSERT_EQ(TvoReadStringProblem(model_, text.data(), none, TvoEncodingTypeNone, TvoProblemFormatMps),
                  TvoRetOk)
            << text.data();
        int m = 0, n = 0;
        ASSERT_EQ(TvoGetCons(model_, &m), TvoRetOk);
        ASSERT_EQ(TvoGetVars(model_, &n), TvoRetOk);
        EXPECT_EQ(m, 2);
        EXPECT_EQ(n, 2);
        ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
        double objective = 0;
        ASSERT_EQ(TvoGetDbInfo(model_, TvoInfoDbPrimObj, &objective), TvoRetOk);
        EXPECT_NEAR_REL(objective, expected, 1e-9);
        // Cleared at the end of a round so that the next case has to produce its own message about
        // generic names.
        log_.clear();
    }
}

TEST_F(FileIoModelTest, DebugSolutionLeavesTheModelsSolutionAlone) {
    const std::vector<double> original = Values();
    ASSERT_EQ(TvoWriteSolution(model_, Path("d.sol").c_str()), TvoRetOk);
    // The file keeps 2/7 for this entry. If the debug reader wrote into the current solution, the
    // 99 would be gone.
    M().GetCurrentSol().ModifyXx()[0] = 99.0;
    const std::vector<double> changed = Values();
    // The second round checks that a debug solution can be read again when one is already held.
    for (int round = 0; round < 2; ++round) {
        log_.clear();
        ASSERT_EQ(TvoReadMipDebugSol(model_, Path("d.sol").c_str()), TvoRetOk);
        EXPECT_TRUE(Has(L"Debug sol read and accepted 2 lpsol.cons and 2 lpsol.vars items."));
        EXPECT_EQ(Values(), changed);
    }
    // Guards the test itself: had the change to 99 no effect, the comparisons in the loop would
    // prove nothing.
    EXPECT_NE(changed, original);
}

}  // namespace
}  // namespace tvo
