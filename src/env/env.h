// The environment behind the interface's environment handle: its own log and the process's
// global locale as it was when the environment was made, reinstated when it is freed.
#ifndef TVO_ENV_ENV_H
#define TVO_ENV_ENV_H

#include <locale>

#include "logging/log.h"

namespace tvo {

class Env {
public:
    Env();
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;
    // Makes the saved locale global again (process-wide, for every thread).
    ~Env();

    // Any non-zero value switches the console on.
    void SetConsole(int on);
    // Exchanges the saved locales; the logs stay where they are.
    void Swap(Env& other) noexcept;

private:
    Log log_;
    std::locale savedLocale_;

    friend class EnvPeer;
};

}  // namespace tvo

#endif  // TVO_ENV_ENV_H
