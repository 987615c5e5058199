#include "tools/tools.h"

#include <cmath>

#include "memmanager/memman.h"
#include "tools/exc.h"

namespace tvo {

namespace {

constexpr std::uint32_t kModulus = 2147483647U;
// Half of the engine's modulus: spreads one draw over 0 .. 1073741823.
constexpr double kUniformScale = 1073741823.5;

}  // namespace

Tools::Tools(Env* env)
    : Log(),
      memMan_(nullptr),
      env_(env),
      engine_(),
      distribution_(0.0, 1.0),
      generator_(engine_, distribution_),
      seed_(kDefaultSeed) {
    TVO_TRY {
        Init();
    }
    TVO_CATCH
}

Tools::Tools(Env* env, const Log& parent)
    : Log(parent),
      memMan_(nullptr),
      env_(env),
      engine_(),
      distribution_(0.0, 1.0),
      generator_(engine_, distribution_),
      seed_(kDefaultSeed) {
    TVO_TRY {
        Init();
    }
    TVO_CATCH
}

Tools::Tools(Env* env, const Log& parent, int rows, int cols)
    : Log(parent),
      memMan_(nullptr),
      env_(env),
      engine_(),
      distribution_(0.0, 1.0),
      generator_(engine_, distribution_),
      seed_(kDefaultSeed) {
    TVO_TRY {
        Init();
        try {
            std::int64_t r = rows;
            std::int64_t c = cols;
            memMan_->SetSize(static_cast<std::uint64_t>(r), static_cast<std::uint64_t>(c),
                             static_cast<std::uint64_t>(r + c));
        } catch (...) {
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
        memMan_ = new MemManager(this);
        SeedEngine();
    }
    TVO_CATCH
}

void Tools::SeedEngine() {
    std::uint32_t x = seed_ % kModulus;
    engine_.seed(x == 0 ? 1U : x);
}

void Tools::SetSeed(std::uint32_t s) {
    seed_ = s;
    SeedEngine();
}

void Tools::Reseed() {
    SeedEngine();
}

int Tools::Uniform(int n) {
    double u = generator_();
    int r = static_cast<int>(std::floor(u * kUniformScale));
    return r % n;
}

}  // namespace tvo
