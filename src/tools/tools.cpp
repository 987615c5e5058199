/*
 * Builds and releases the working context. Each constructor sets up the log base first, then Init
 * creates the generator and the memory manager and seeds the engine. The seed is stored apart from
 * the engine state, so Reseed can restart the sequence SetSeed chose.
 */
#include "tools/tools.h"

#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"

namespace tvo {

namespace {

constexpr std::uint32_t kModulus = 2147483647U;

}  // namespace

Tools::Tools(Env* env) : Log(), memMan_(nullptr), env_(env), generator_(), seed_(kDefaultSeed) {
    TVO_TRY {
        Init();
    }
    TVO_CATCH
}

Tools::Tools(Env* env, const Log& parent)
    : Log(parent), memMan_(nullptr), env_(env), generator_(), seed_(kDefaultSeed) {
    TVO_TRY {
        Init();
    }
    TVO_CATCH
}

Tools::Tools(Env* env, const Log& parent, int rows, int cols)
    : Log(parent), memMan_(nullptr), env_(env), generator_(), seed_(kDefaultSeed) {
    TVO_TRY {
        Init();
        try {
            std::int64_t r = rows;
            std::int64_t c = cols;
            memMan_->SetSize(static_cast<std::uint64_t>(r), static_cast<std::uint64_t>(c),
                             static_cast<std::uint64_t>(r + c));
        } catch (...) {
            // The destructor does not run when a constructor throws, so the manager is freed here
            // before the rethrow.
            delete memMan_;
            memMan_ = nullptr;
            throw;
        }
    }
    TVO_CATCH
}

Tools::~Tools() {
    if (memMan_ != nullptr) {
        delete memMan_;
        memMan_ = nullptr;
    }
}

void Tools::Init() {
    TVO_TRY {
        generator_.reset(new Generator());
        memMan_ = new MemManager(this);
        SeedEngine();
    }
    TVO_CATCH
}

void Tools::SeedEngine() {
    // Seeds 0 and 2147483647 both reduce to 0 and so start the engine at 1.
    std::uint32_t x = seed_ % kModulus;
    generator_->Seed(x == 0 ? 1U : x);
}

void Tools::SetSeed(std::uint32_t s) {
    seed_ = s;
    SeedEngine();
}

void Tools::Reseed() {
    SeedEngine();
}

int Tools::Uniform(int n) {
    return generator_->Below(n);
}

}  // namespace tvo
