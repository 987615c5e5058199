// The working context of a model or worker: its log (the context is a Log), its memory manager,
// the environment it was made under, and its deterministic random generator. Also the
// process-wide interrupt-key counter.
#ifndef TVO_TOOLS_TOOLS_H
#define TVO_TOOLS_TOOLS_H

#include <cstdint>
#include <memory>

#include "logging/log.h"

namespace tvo {

class Env;
class MemManager;
class RandomGenerator;  // tools/randomgenerator.h, where draws are made

class Tools : public Log {
public:
    typedef RandomGenerator Generator;

    static constexpr std::uint32_t kDefaultSeed = 1234;

    // A context with a default log.
    explicit Tools(Env* env);
    // A context whose log copies the parent's settings.
    Tools(Env* env, const Log& parent);
    // As above, with the memory pools sized for rows and columns.
    Tools(Env* env, const Log& parent, int rows, int cols);
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;
    ~Tools();

    Env* GetEnv() const { return env_; }
    Log& GetLog() { return *this; }
    MemManager* GetMem() const { return memMan_; }
    // Each call draws one double in [0, 1) and advances the engine.
    Generator& GetGenerator() { return *generator_; }

    // Stores s and seeds the engine from it: state = s mod 2147483647, 0 becoming 1.
    void SetSeed(std::uint32_t s);
    // Seeds the engine again from the stored seed.
    void Reseed();
    // A value in 0 .. n-1 from one draw; n must be at least 1.
    int Uniform(int n);

    // The interrupt key, process-wide: every SIGINT prints a line and counts; the sixth press
    // without a reset ends the process with status 130.
    static void InstallCtrlC();
    static void CtrlCHandler(int signal);
    static int GetCtrlC();
    static void ResetCtrlC();

private:
    void Init();
    void SeedEngine();

    MemManager* memMan_;
    Env* env_;
    std::unique_ptr<Generator> generator_;
    std::uint32_t seed_;

    friend class ToolsPeer;
};

}  // namespace tvo

#endif  // TVO_TOOLS_TOOLS_H
