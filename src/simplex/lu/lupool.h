// Pooled work vectors of the factor's row dimension.
//
// Every vector goes back to its pool on every path (the handles release in their destructors).
// A vector of a zero pool must come back all zero; in debug builds its return checks the m
// entries the factor may have used, reports a violation through the internal-error block and
// clears the vector so that the next user still gets zeros.
#ifndef TVO_SIMPLEX_LU_LUPOOL_H
#define TVO_SIMPLEX_LU_LUPOOL_H

#include "simplex/lu/lumem.h"
#include "smartptr/smartptr.h"
#include "tools/assertion.h"

namespace tvo {

template <class T>
class LuZeroVec {
public:
    LuZeroVec(Tools* tools, int m, const char* file, int line)
        : m_(m), pool_(Checked(tools, m), 0, file, line) {}
    LuZeroVec(const LuZeroVec&) = delete;
    LuZeroVec& operator=(const LuZeroVec&) = delete;
    ~LuZeroVec() {
#ifndef NDEBUG
        T* v = pool_.GetPtr();
        bool clean = true;
        for (int i = 0; v != nullptr && i < m_; ++i) {
            if (v[i] != T(0)) {
                clean = false;
                v[i] = T(0);
            }
        }
        TVO_ASSERT_NOTHROW(clean);
#endif
    }

    T* Get() const { return pool_.GetPtr(); }

private:
    static Tools* Checked(Tools* tools, int m) {
        LuCheckRowPool(tools, m);
        return tools;
    }

    int m_;
    SmartPtrPoolZero<T> pool_;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LUPOOL_H
