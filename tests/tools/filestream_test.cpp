#include "tools/filestream.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <boost/filesystem/fstream.hpp>
#include <clocale>
#include <cstdio>
#include <functional>
#include <locale>
#include <string>
#include <vector>

#include "logging/log.h"
#include "tools/exc.h"

namespace tvo {
namespace {

class FileStream : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tvo_filestream_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        log_.SetPrefix(false);
        log_.SetCallbackW(&FileStream::Collect, this);
    }
    void TearDown() override {
        for (const std::string& f : created_) std::remove(f.c_str());
        rmdir(dir_.c_str());
    }
    static void Collect(TvoStream s, const wchar_t* text, void* self) {
        auto* me = static_cast<FileStream*>(self);
        me->text_ += text;
        me->streams_.push_back(s);
    }
    // Creates a file by its bytes on disk.
    void MakeFile(const std::string& bytes, const std::string& content) {
        std::FILE* f = std::fopen(bytes.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        created_.push_back(bytes);
    }
    std::string ReadBytes(const std::string& bytes) {
        std::string content;
        std::FILE* f = std::fopen(bytes.c_str(), "rb");
        if (f == nullptr) return "<missing>";
        int c;
        while ((c = std::fgetc(f)) != EOF) content += static_cast<char>(c);
        std::fclose(f);
        return content;
    }
    std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
    int CodeOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const Exc& e) {
            return e.code_;
        }
        return 0;
    }

    Log log_;
    std::string dir_;
    std::vector<std::string> created_;
    std::wstring text_;
    std::vector<TvoStream> streams_;
};

TEST_F(FileStream, MissingFileGivesOneErrorLineAndCode9) {
    const std::wstring name = Wide(dir_ + "/missing.lp");
    std::wifstream in;
    EXPECT_EQ(CodeOf([&] { TvoOpenReadFile(log_, name.c_str(), in, false); }), TvoRetOpenFile);
    EXPECT_EQ(text_, L"Tarvo could not open the file : " + name + L"\n");
    ASSERT_FALSE(streams_.empty());
    for (TvoStream s : streams_) EXPECT_EQ(s, TvoStrError);
    EXPECT_FALSE(in.is_open());
    EXPECT_TRUE(in.fail());

    text_.clear();
    const std::wstring noDir = Wide(dir_ + "/no/such/dir.sol");
    boost::filesystem::ofstream out;
    EXPECT_EQ(CodeOf([&] { TvoOpenWriteFile(log_, noDir.c_str(), out, true); }), TvoRetOpenFile);
    EXPECT_EQ(text_, L"Tarvo could not open the file : " + noDir + L"\n");
}

TEST_F(FileStream, WritingTruncatesAndReadingGivesBytesUnchanged) {
    const std::string path = dir_ + "/data.txt";
    MakeFile(path, "old contents\r\n");
    {
        std::wofstream out;
        TvoOpenWriteFile(log_, Wide(path).c_str(), out, false);
        EXPECT_TRUE(out.is_open());
    }
    EXPECT_EQ(ReadBytes(path), "");

    const std::string bytes("a\r\nb\0\xff", 6);
    MakeFile(path, bytes);
    for (bool binary : {true, false}) {
        boost::filesystem::ifstream in;
        TvoOpenReadFile(log_, Wide(path).c_str(), in, binary);
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, bytes) << binary;
    }
    std::ofstream out;
    TvoOpenWriteFile(log_, Wide(path).c_str(), out, true);
    out << "new";
    out.close();
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_TRUE(text_.empty());
}

// The name's UTF-8 bytes name the file under any locale of the host.
TEST_F(FileStream, NonAsciiNameOpensItsUtf8Path) {
    const std::string path = dir_ + "/caf\xC3\xA9-\xE2\x82\xAC.lp";
    const std::wstring name = Wide(dir_ + "/caf") + L"\u00E9-\u20AC.lp";
    MakeFile(path, "x");
    const std::locale saved = std::locale::global(std::locale::classic());
    std::vector<std::string> locales = {"C"};
    if (std::setlocale(LC_ALL, "C.UTF-8") != nullptr) locales.push_back("C.UTF-8");
    for (const std::string& loc : locales) {
        std::setlocale(LC_ALL, loc.c_str());
        std::locale::global(std::locale(loc.c_str()));
        std::ifstream in;
        EXPECT_EQ(CodeOf([&] { TvoOpenReadFile(log_, name.c_str(), in, true); }), 0) << loc;
        EXPECT_TRUE(in.is_open()) << loc;
        std::wofstream out;
        const std::wstring second = name + L"2";
        EXPECT_EQ(CodeOf([&] { TvoOpenWriteFile(log_, second.c_str(), out, false); }), 0) << loc;
        out.close();
        EXPECT_EQ(ReadBytes(path + "2"), "") << loc;
        created_.push_back(path + "2");
    }
    std::locale::global(saved);
    std::setlocale(LC_ALL, "C");
    EXPECT_TRUE(text_.empty());
}

TEST_F(FileStream, UnencodableAndNullNamesWriteNoLine) {
    const std::wstring surrogate = Wide(dir_ + "/bad") + static_cast<wchar_t>(0xD800);
    std::wifstream in;
    EXPECT_EQ(CodeOf([&] { TvoOpenReadFile(log_, surrogate.c_str(), in, false); }), TvoRetUtf8Conversion);
    std::ofstream out;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CodeOf([&] { TvoOpenWriteFile(log_, nullptr, out, true); }), TvoRetPosBug);
    const std::string block = testing::internal::GetCapturedStderr();
    EXPECT_NE(block.find("An internal error in Tarvo occurred."), std::string::npos);
    EXPECT_TRUE(text_.empty());
    EXPECT_FALSE(out.is_open());
}

}  // namespace
}  // namespace tvo
