// Reading problems by file name and from strings.
#include "read/problemfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "read/fileio_testutil.h"
#include "write/problemfile.h"

namespace tvo {
namespace {

using namespace fileiotest;

// Two variables and two constraints, maximized. The sense matters in the round trips below: an MPS
// file cannot carry it, so a model read back from MPS differs from this one until the sense is set
// again.
const char kSmallLp[] =
    "Maximize\n obj: 3 x + 2 y\nSubject To\n c1: x + y <= 4\n c2: x + 3 y <= 6\nBounds\n x <= 3\nEnd\n";

// The three helpers turn the outcome of a call into a return code, so a refused read can be
// compared like any other value. They all work on the one model_, so each read replaces what the
// previous one left there, and a text needed for a later comparison has to be taken before the
// next read.
class ProblemFileTest : public FileIoTest {
protected:
    // Leaves the last argument of ReadProblemFile, which the name look-up test passes itself, at
    // its default.
    int Read(const std::wstring& name) {
        return CodeOf([&] { ReadProblemFile(model_, model_.GetTools(), name.c_str(), false); });
    }
    int Write(const std::wstring& name) {
        return CodeOf([&] { WriteProblemFile(model_, model_.GetTools(), name.c_str()); });
    }
    // A string has no file name to tell its kind, so compression, encoding and format are given by
    // the caller, whereas Read and Write go by the extension.
    int ReadString(const std::wstring& text, TvoCompressionType c, TvoEncodingType e, TvoProblemFormat f) {
        return CodeOf([&] { ReadProblemString(model_, model_.GetTools(), text.c_str(), c, e, f, false); });
    }
};

// Reads each problem three ways, from the compressed file, from a string and from an unpacked
// file, and compares the MPS texts of the resulting models. Comparing written texts covers names,
// bounds and coefficients at once.
TEST_F(ProblemFileTest, SharedFilesReadByNameEqualTheirTextReadByString) {
    // Counts the shared files present. A missing file is passed over, and the test is skipped only
    // when none of the three exists, so a partial data set still gets tested.
    int found = 0;
    for (const char* rel : {"lp/afiro.mps.gz", "mip/p0033.mps.gz", "lp/adlittle.mps.gz"}) {
        const std::string path = SharedFile(rel);
        if (path.empty()) continue;
        ++found;
        ASSERT_EQ(Read(Wide(path)), TvoRetOk) << rel;
        EXPECT_TRUE(Has(L"Read problem file : " + Wide(path)));
        EXPECT_TRUE(Has(L"Read time : "));
        // Taken now because the string read below overwrites the model.
        const std::wstring byName = Text(model_, TvoProblemFormatMps);
        const std::string bytes = GunzipFile(path);
        ASSERT_EQ(ReadString(Wide(bytes), TvoCompressionTypeNone, TvoEncodingTypeNone, TvoProblemFormatMps),
                  TvoRetOk);
        EXPECT_EQ(Text(model_, TvoProblemFormatMps), byName) << rel;
        // The plain file reads the same as the compressed one.
        WriteBytes(Path("plain.mps"), bytes);
        ASSERT_EQ(Read(WPath("plain.mps")), TvoRetOk);
        EXPECT_EQ(Text(model_, TvoProblemFormatMps), byName) << rel;
    }
    if (found == 0) GTEST_SKIP() << "no shared data";
}

// Each pass writes the model that the previous pass read back, so a loss in one format would also
// show in the passes after it. The reference text is taken once, before the first write.
TEST_F(ProblemFileTest, WrittenFilesReadBackInEveryKind) {
    ASSERT_EQ(ReadString(Wide(kSmallLp), TvoCompressionTypeNone, TvoEncodingTypeNone, TvoProblemFormatLp),
              TvoRetOk);
    const std::wstring lp = Text(model_, TvoProblemFormatLp);
    for (const char* name : {"m.lp", "m.lp.gz", "m.mps", "m.mps.gz"}) {
        // Without this the "Write time" line of an earlier pass would satisfy the check for this
        // one.
        log_.clear();
        ASSERT_EQ(Write(WPath(name)), TvoRetOk) << name;
        EXPECT_TRUE(Has(L"Write problem file : " + WPath(name)));
        EXPECT_TRUE(Has(L"Write time : "));
        ASSERT_EQ(Read(WPath(name)), TvoRetOk) << name;
        // MPS records no sense: compare the constraints and bounds through an LP text of the same sense.
        if (std::string(name).find(".mps") != std::string::npos) model_.SetIntParam(TvoPrmIntObjSense, 1);
        EXPECT_EQ(Text(model_, TvoProblemFormatLp), lp) << name;
    }
    // A written gzip file is one standard gzip member holding the plain text.
    EXPECT_EQ(GunzipFile(Path("m.lp.gz")), GunzipFile(Path("m.lp")));
    std::ifstream packed(Path("m.mps.gz"), std::ios::binary);
    // Prefilled with zeros, so a file shorter than ten bytes leaves zeros at the end and fails the
    // comparison, whose last byte is not zero.
    std::string head(10, '\0');
    packed.read(&head[0], 10);
    // The length 10 must be given: the literal holds zero bytes, and a string built from the
    // pointer alone would end after its third byte.
    EXPECT_EQ(head, std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10));
}

// The model is loaded first so that the later check for zero constraints proves that a failed read
// empties it, rather than finding a model that was empty all along.
TEST_F(ProblemFileTest, NamesAndExtensionsThatAreRefused) {
    ASSERT_EQ(ReadString(Wide(kSmallLp), TvoCompressionTypeNone, TvoEncodingTypeNone, TvoProblemFormatLp),
              TvoRetOk);
    // The files exist and hold text, so the refusals below come from the extension and not from a
    // missing file.
    for (const char* name : {"x.MPS", "x.lp.gz.gz", "noext", "x.Lp.gz"}) WriteBytes(Path(name), "text");
    // The expected lines show how the extension is taken: the part from the last dot, or from the
    // dot before it when the name ends in ".gz". So "x.lp.gz.gz" reports ".gz.gz" and "x.Lp.gz"
    // reports ".Lp.gz". Case counts, and a name without a dot reports an empty extension.
    struct Case {
        const char* name;
        const wchar_t* line;
    } cases[] = {{"x.MPS", L"Unsupported problem file extension : .MPS\n"},
                 {"x.lp.gz.gz", L"Unsupported problem file extension : .gz.gz\n"},
                 {"noext", L"Unsupported problem file extension : \n"},
                 {"x.Lp.gz", L"Unsupported problem file extension : .Lp.gz\n"}};
    for (const Case& c : cases) {
        log_.clear();
        EXPECT_EQ(Read(WPath(c.name)), TvoRetExtFile) << c.name;
        EXPECT_TRUE(Has(c.line)) << c.name;
    }
    log_.clear();
    EXPECT_EQ(Read(WPath("missing.lp")), TvoRetNoFile);
    EXPECT_TRUE(Has(L"Tarvo could not find the problem file : " + WPath("missing.lp")));
    EXPECT_FALSE(Has(L"Read problem file"));
    // Starts at -1 so that a GetCons that left it untouched could not pass for an empty model.
    int m = -1;
    model_.GetCons(&m);
    EXPECT_EQ(m, 0);  // emptied before the name was looked at
    // Writing refuses ".net" and unknown kinds without creating a file.
    for (const char* name : {"out.net", "out.net.gz", "out.txt"}) {
        EXPECT_EQ(Write(WPath(name)), TvoRetExtFile) << name;
        EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
    }
    // A directory passes the existence test and then cannot be opened.
    std::filesystem::create_directories(Path("d.lp"));
    EXPECT_EQ(Read(WPath("d.lp")), TvoRetOpenFile);
    EXPECT_EQ(Write(WPath("d.lp")), TvoRetOpenFile);
    // So does a named pipe without a writer, at once instead of waiting for one.
    ASSERT_EQ(::mkfifo(Path("pipe.mps").c_str(), 0600), 0);
    EXPECT_EQ(Read(WPath("pipe.mps")), TvoRetOpenFile);
}

// Any flaw in the gzip layer has to fail the whole read with the gzip code, even where the text
// inside could still be unpacked in full.
TEST_F(ProblemFileTest, DamagedGzipFilesAreGzipErrorsNotPartialModels) {
    ASSERT_EQ(ReadString(Wide(kSmallLp), TvoCompressionTypeNone, TvoEncodingTypeNone, TvoProblemFormatLp),
              TvoRetOk);
    ASSERT_EQ(Write(WPath("m.lp.gz")), TvoRetOk);
    std::ifstream in(Path("m.lp.gz"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One case for each place damage can sit. The first has no gzip header. The second loses 6 of
    // the 8 bytes of the gzip trailer, so the packed data is whole but its checksum and length
    // cannot be verified. The third has bytes after a complete member.
    const std::string cases[] = {"plain text, not gzip", bytes.substr(0, bytes.size() - 6), bytes + "junk"};
    for (const std::string& damaged : cases) {
        WriteBytes(Path("bad.lp.gz"), damaged);
        log_.clear();
        EXPECT_EQ(Read(WPath("bad.lp.gz")), TvoRetGzip);
        EXPECT_TRUE(Has(L"Tarvo could not read the file : " + WPath("bad.lp.gz")));
    }
}

TEST_F(ProblemFileTest, StringFormatsAndLayers) {
    log_.clear();
    // Both values are refused when reading and when writing, with the same code that an unknown
    // file extension gets.
    for (int format : {0, 3}) {
        EXPECT_EQ(ReadString(L"x", TvoCompressionTypeNone, TvoEncodingTypeNone,
                             static_cast<TvoProblemFormat>(format)),
                  TvoRetExtFile);
        EXPECT_TRUE(Has(L"Unsupported problem file format : " + std::to_wstring(format) + L"\n"));
        std::wstring text;
        EXPECT_EQ(CodeOf([&] {
                      WriteProblemString(model_, model_.GetTools(), text, TvoCompressionTypeNone,
                                         TvoEncodingTypeNone, static_cast<TvoProblemFormat>(format), true);
                  }),
                  TvoRetExtFile);
    }
    // Text that is no base64 is a read error of the format's kind.
    EXPECT_EQ(ReadString(L"a*b", TvoCompressionTypeNone, TvoEncodingTypeBase64, TvoProblemFormatLp),
              TvoRetReadLpFile);
    EXPECT_EQ(ReadString(L"a*b", TvoCompressionTypeNone, TvoEncodingTypeBase64, TvoProblemFormatMps),
              TvoRetReadMpsFile);
    // Here the failing layer is the compression, so the code is the gzip one and not that of the
    // LP format, unlike the base64 failures above.
    EXPECT_EQ(ReadString(L"no gzip", TvoCompressionTypeGzip, TvoEncodingTypeNone, TvoProblemFormatLp),
              TvoRetGzip);

    // The round trips need a known model, whatever the failed reads above have left.
    ASSERT_EQ(ReadString(Wide(kSmallLp), TvoCompressionTypeNone, TvoEncodingTypeNone, TvoProblemFormatLp),
              TvoRetOk);
    const std::wstring lp = Text(model_, TvoProblemFormatLp);
    // The same encoding is passed to the write and to the read, since the text does not go through
    // a file name that could tell it. The value 0 has to round trip like the two named ones.
    for (TvoEncodingType e : {TvoEncodingTypeBase64, static_cast<TvoEncodingType>(0), TvoEncodingTypeNone}) {
        std::wstring text;
        WriteProblemString(model_, model_.GetTools(), text, TvoCompressionTypeNone, e, TvoProblemFormatLp,
                           false);
        ASSERT_EQ(ReadString(text, TvoCompressionTypeNone, e, TvoProblemFormatLp), TvoRetOk);
        EXPECT_EQ(Text(model_, TvoProblemFormatLp), lp);
    }
    // A compressed text holds a zero at its fourth character; the NUL-terminated reader stops there.
    std::wstring packed;
    WriteProblemString(model_, model_.GetTools(), packed, TvoCompressionTypeGzip, TvoEncodingTypeBase64,
                       TvoProblemFormatLp, true);
    // Guards the access to packed[3] on the next line.
    ASSERT_GT(packed.size(), 4u);
    EXPECT_EQ(packed[3], L'\0');
    // ReadString passes text.c_str(), so the reader sees just packed[0] to packed[2], although the
    // string itself is longer. Three characters cannot make a complete gzip text.
    EXPECT_EQ(ReadString(packed, TvoCompressionTypeGzip, TvoEncodingTypeBase64, TvoProblemFormatLp),
              TvoRetGzip);
    EXPECT_TRUE(Has(L"The problem text is no complete gzip text"));
}

// The comparison goes through MPS text because the model cannot be written as ".net".
TEST_F(ProblemFileTest, NetworkFilesReadCompressedAndPlain) {
    const std::string path = SharedFile("net/netgen_8_08a.net.gz");
    if (path.empty()) GTEST_SKIP() << "no shared network file";
    ASSERT_EQ(Read(Wide(path)), TvoRetOk);
    const std::wstring packed = Text(model_, TvoProblemFormatMps);
    int m = 0, n = 0;
    model_.GetCons(&m);
    model_.GetVars(&n);
    // Two empty models would also give equal texts, so both counts must be positive for the
    // comparison below to mean something.
    EXPECT_GT(m, 0);
    EXPECT_GT(n, 0);
    WriteBytes(Path("g.net"), GunzipFile(path));
    ASSERT_EQ(Read(WPath("g.net")), TvoRetOk);
    EXPECT_EQ(Text(model_, TvoProblemFormatMps), packed);
}

// A fixed-column MPS data line: type, three names and two values in their columns.
std::string MpsLine(const std::string& type, const std::string& name1, const std::string& name2,
                    const std::string& value1, const std::string& name3 = "",
                    const std::string& value2 = "") {
    // Each field must fit its width: width - s.size() is unsigned, so a longer string would wrap
    // to a huge count and the string constructor would throw.
    auto pad = [](const std::string& s, std::size_t width) { return s + std::string(width - s.size(), ' '); };
    // With the leading blank, the fields start at columns 2, 5, 15, 25, 40 and 50, where the fixed
    // MPS format expects them. The last value is not padded, as nothing follows it.
    return " " + pad(type, 3) + pad(name1, 10) + pad(name2, 10) + pad(value1, 15) + pad(name3, 10) + value2 +
           "\n";
}

// The MPS reader looks names up in its own index, and when the caller puts the name tables back
// into list form it leaves the model's name maps unbuilt; what the model reports and the form a
// failed read leaves its tables in are the same either way.
TEST_F(ProblemFileTest, MpsNameLookupsEndAsTheModelsOwn) {
    // Five lines, which the expected line numbers below count on. R1 becomes constraint 0 and R2
    // constraint 1; the objective row is not counted.
    const std::string head = "NAME T\nROWS\n N  obj\n L  R1\n L  R2\n";
    // columnsLookedUp tells whether the text gets as far as naming a column in BOUNDS, the section
    // here that has to find columns by name.
    struct Case {
        const char* what;
        std::string text;
        int code;
        const wchar_t* message;  // a line the log must hold
        bool columnsLookedUp;
    };
    const Case cases[] = {
        {"constraint named twice",
         "NAME T\nROWS\n N  obj\n L  R1\n L  R1\nCOLUMNS\n" + MpsLine("", "X", "obj", "1", "R1", "1") +
             "ENDATA\n",
         TvoRetNameDup, L"Tarvo found a duplicate name : R1", false},
        {"column met twice",
         head + "COLUMNS\n" + MpsLine("", "X", "R1", "1") + MpsLine("", "Y", "R2", "1") +
             MpsLine("", "X", "R2", "2") + "RHS\nBOUNDS\n" + MpsLine("UP", "BND", "Y", "4") + "ENDATA\n",
         TvoRetNameDup, L"Tarvo found a duplicate name : X", false},
        {"bad number after the constraint look-ups",
         head + "COLUMNS\n" + MpsLine("", "X", "R1", "1", "R2", "1") + MpsLine("", "Y", "R2", "1") + "RHS\n" +
             MpsLine("", "RHS", "R1", "abc") + "ENDATA\n",
         TvoRetReadMpsFile, L"syntax error in the mps file at line : 10", false},
        {"bad bound after both look-ups",
         head + "COLUMNS\n" + MpsLine("", "X", "R1", "1") + MpsLine("", "Y", "R2", "1") + "RHS\nBOUNDS\n" +
             MpsLine("UP", "BND", "X", "4") + MpsLine("UP", "BND", "Y", "abc") + "ENDATA\n",
         TvoRetReadMpsFile, L"syntax error in the mps file at line : 12", true},
    };
    for (const Case& c : cases) {
        WriteBytes(Path("names.mps"), c.text);
        // Both settings must give the same code, message and table form, so the expectations do
        // not mention backToList except to label a failure.
        for (const bool backToList : {false, true}) {
            log_.clear();
            const int code = CodeOf([&] {
                ReadProblemFile(model_, model_.GetTools(), WPath("names.mps").c_str(), false, backToList);
            });
            EXPECT_EQ(code, c.code) << c.what << " " << backToList;
            EXPECT_TRUE(Has(c.message)) << c.what << " " << backToList;
            // The state of the name tables is checked just for the syntax errors; a duplicate name
            // ends its case here.
            if (c.code != TvoRetReadMpsFile) continue;
            // The tables the model looked names up in hold their maps, which refuse a name twice.
            EXPECT_EQ(CodeOf([&] { model_.SetNameConsIW(1, L"R1"); }), TvoRetNameDup)
                << c.what << " " << backToList;
            // Variable 0 is already X, so giving variable 1 that name is refused if the table has
            // its map and accepted if it is still a plain list. Only the BOUNDS case has looked
            // columns up, hence the two expected codes.
            const int columnCode = CodeOf([&] { model_.SetNameVarsIW(1, L"X"); });
            EXPECT_EQ(columnCode, c.columnsLookedUp ? TvoRetNameDup : TvoRetOk)
                << c.what << " " << backToList;
        }
    }
}

}  // namespace
}  // namespace tvo
