/*
 * Remembers the global locale on construction and reinstates it on destruction, where a failure is
 * swallowed because a destructor must not throw; after Swap each environment reinstates the
 * other's locale.
 */
#include "env/env.h"

#include "tools/exc.h"

namespace tvo {

Env::Env() {
    TVO_TRY {
        savedLocale_ = std::locale();
    }
    TVO_CATCH
}

Env::~Env() {
    try {
        std::locale::global(savedLocale_);
    } catch (...) {
    }
}

void Env::SetConsole(int on) {
    TVO_TRY {
        log_.SetConsole(on != 0);
    }
    TVO_CATCH
}

void Env::Swap(Env& other) noexcept {
    if (&other == this) return;
    std::locale saved(savedLocale_);
    savedLocale_ = other.savedLocale_;
    other.savedLocale_ = saved;
}

}  // namespace tvo
