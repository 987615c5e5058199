// Comparing name texts.
#ifndef TVO_NAMES_NAMETEXT_H
#define TVO_NAMES_NAMETEXT_H

namespace tvo {

// Whether two NUL-closed texts are equal. Names and keywords are short, so a plain loop beats a
// library call on the look-up and reading paths.
inline bool SameNameText(const wchar_t* a, const wchar_t* b) {
    for (; *a == *b; ++a, ++b) {
        if (*a == L'\0') return true;
    }
    return false;
}

}  // namespace tvo

#endif  // TVO_NAMES_NAMETEXT_H
