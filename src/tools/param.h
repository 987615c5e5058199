// The parameter tables of a model: Param<int> indexed by TvoParamInt, Param<double> by TvoParamDb.
//
// Each slot holds a default, a current value, a minimum, a maximum and a kind (a plain number, or
// the enumeration group whose members are the allowed values). The tables check nothing: the
// model's setters range-check against a slot's bounds, and readers in the optimizers' inner loops
// use plain indexed access. The element vector lives on the ordinary heap, outside the memory
// statistics.
#ifndef TVO_TOOLS_PARAM_H
#define TVO_TOOLS_PARAM_H

#include <cstddef>
#include <vector>

#include "tarvo.h"

namespace tvo {

class Log;

// The kind of a slot whose value is a plain number; kinds 0 and up are enumeration group indices.
constexpr int ParamKindNumber = -1;

// Selectors of ParamElem::Get.
enum ParamField : int { ParamDef = 0, ParamCur = 1, ParamMin = 2, ParamMax = 3 };

template <class T>
class ParamElem {
public:
    ParamElem() : kind_(ParamKindNumber), def_(0), cur_(0), min_(0), max_(0) {}
    ParamElem(int kind, T def, T min, T max) : kind_(kind), def_(def), cur_(def), min_(min), max_(max) {}

    // 0 default, 1 current, 2 minimum, 3 maximum; any other selector gives the default.
    T& Get(int selector) {
        switch (selector) {
            case ParamCur:
                return cur_;
            case ParamMin:
                return min_;
            case ParamMax:
                return max_;
            default:
                return def_;
        }
    }
    const T& Get(int selector) const { return const_cast<ParamElem*>(this)->Get(selector); }

    int GetKind() const { return kind_; }

    // Stores value as the current value, clamped into [minimum, maximum] (a NaN becomes the
    // minimum), and returns what was stored.
    T SetClamped(T value) {
        const T v = value >= min_ ? value : min_;
        cur_ = v > max_ ? max_ : v;
        return cur_;
    }

    // Writes the value lines of this element (four, or five for an enumeration kind).
    void Print(const TvoStream& stream, Log& log) const;

private:
    int kind_;
    T def_;
    T cur_;
    T min_;
    T max_;
};

template <class T>
class Param {
public:
    Param() : group_(-1) {}

    // Builds the built-in table: group, slot count and every named slot's values.
    void SetUpParams();

    // Slot i becomes {kind, def, def, min, max}.
    void SetElem(std::size_t i, int kind, T def, T min, T max);

    ParamElem<T>& GetElem(std::size_t i) { return elems_[i]; }
    const ParamElem<T>& GetElem(std::size_t i) const { return elems_[i]; }

    std::size_t Size() const { return elems_.size(); }
    int GetGroup() const { return group_; }

    // Default, current, minimum and maximum of every slot from `other` (which has at least as
    // many slots); kinds and group stay.
    void CopyValues(const Param& other);
    void Swap(Param& other);
    void ResetToDefault();
    void MakeCurrentDefault();

    // The block of slot i: its name line, then its value lines.
    void PrintParam(const TvoStream& stream, Log& log, std::size_t i) const;
    void PrintAll(const TvoStream& stream, Log& log) const;
    // The blocks of the slots whose current value differs from the default.
    void PrintNonDefault(const TvoStream& stream, Log& log) const;

private:
    int group_;
    std::vector<ParamElem<T>> elems_;
};

extern template class ParamElem<int>;
extern template class ParamElem<double>;
extern template class Param<int>;
extern template class Param<double>;

}  // namespace tvo

#endif  // TVO_TOOLS_PARAM_H
