/* The public header compiles as C and the shared library serves a C host. */
#undef NDEBUG
#include <assert.h>
#include <stddef.h>

#include "tarvo.h"

int main(void) {
    int major = 0, minor = 0, build = 0, month = -1;
    TvoGetTarvoVersion(&major, &minor, &build);
    assert(major == 4 && minor == 3 && build == 798);
    TvoGetTarvoVersion(NULL, NULL, NULL);
    TvoGetTarvoBuildDate(NULL, &month, NULL, NULL);
    assert(month >= 1 && month <= 12);
    assert(TvoRetOk == 0 && TvoRetUserMisplacedCallback == 53 && TvoRetEnd == 54);
    return 0;
}
